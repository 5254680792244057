/*
 * Decodes one audio stream from a file or input device into mono float samples at kAnalysisRate.
 * Open picks the best audio stream, opens its decoder and a resampler, and may seek. Read then
 * pulls packets until samples come out, and Convert appends each decoded frame's resampled
 * samples. Once input runs out, Read drains the decoder and the resampler once, and every later
 * call returns false.
 */
#include "host/SoundDecoder.h"

#include "host/HostError.h"
#include "host/SoundAnalyser.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ffglhost {

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const std::string& path, const AVInputFormat* device, double from) {
  std::unique_ptr<SoundDecoder> sound(new SoundDecoder());
  AVFormatContext* opened = nullptr;
  // Without a device, a path holding '%' is taken as a numbered image sequence and gives null
  // before anything is opened.
  if (!device && path.find('%') != std::string::npos) return nullptr;  // a numbered image sequence
  if (const int code = avformat_open_input(&opened, path.c_str(), device, nullptr); code < 0)
    throw HostError("cannot open the sound of " + path + " (" + FFmpegError(code) + ")");
  sound->input_.reset(opened);
  if (avformat_find_stream_info(opened, nullptr) < 0) throw HostError("cannot read the sound of " + path);
  const AVCodec* codec = nullptr;
  sound->stream_ = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (sound->stream_ < 0) return nullptr;
  for (unsigned i = 0; i < opened->nb_streams; ++i)
    if (static_cast<int>(i) != sound->stream_) opened->streams[i]->discard = AVDISCARD_ALL;
  const AVStream* stream = opened->streams[sound->stream_];
  if (!codec) throw HostError(std::string("no decoder for the sound of ") + path + " (" + avcodec_get_name(stream->codecpar->codec_id) + ")");
  sound->decoder_.reset(avcodec_alloc_context3(codec));
  AVCodecContext* d = sound->decoder_.get();
  if (!d || avcodec_parameters_to_context(d, stream->codecpar) < 0 || avcodec_open2(d, codec, nullptr) < 0)
    throw HostError("cannot decode the sound of " + path);
  AVChannelLayout layout = d->ch_layout;
  if (layout.nb_channels <= 0) av_channel_layout_default(&layout, 1);
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, kAnalysisRate, &layout, d->sample_fmt, d->sample_rate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    throw HostError("cannot resample the sound of " + path);
  }
  sound->resample_ = swr;
  // With stream -1 the seek time is in AV_TIME_BASE units, so 2.5 s becomes 2500000. The backward
  // flag takes a seek point at or before that time.
  if (from > 0.0) av_seek_frame(opened, -1, static_cast<std::int64_t>(from * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
  return sound;
}

SoundDecoder::~SoundDecoder() { swr_free(&resample_); }

int SoundDecoder::SourceRate() const { return decoder_->sample_rate; }

double SoundDecoder::DurationSeconds() const {
  return input_->duration > 0 ? static_cast<double>(input_->duration) / AV_TIME_BASE : 0.0;
}

void SoundDecoder::Convert(const AVFrame& frame, std::vector<float>& samples) {
  if (!started_) {
    const std::int64_t pts = frame.best_effort_timestamp;
    // Only the first decoded frame sets FirstSampleSeconds: its best-effort timestamp times the
    // stream's time base, or 0 when it has none.
    firstSeconds_ = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * av_q2d(input_->streams[stream_]->time_base);
    started_ = true;
  }
  // This is an upper bound on the output, counting what the resampler holds. The vector grows by
  // it and is then cut back to what swr_convert wrote, or to its old size on failure.
  const int room = swr_get_out_samples(resample_, frame.nb_samples);
  if (room <= 0) return;
  const std::size_t at = samples.size();
  samples.resize(at + static_cast<std::size_t>(room));
  auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
  const int made = swr_convert(resample_, &out, room, const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
  samples.resize(at + static_cast<std::size_t>(std::max(made, 0)));
}

bool SoundDecoder::Read(std::vector<float>& samples) {
  samples.clear();
  AVCodecContext* d = decoder_.get();
  // Each pass reads one packet. A packet of another stream, or one that yields no frame yet,
  // leaves samples empty and another is read.
  while (samples.empty()) {
    if (flushed_) return false;
    const int read = av_read_frame(input_.get(), packet_.get());
    if (read < 0) {
      // End of input or a read error: a null packet puts the decoder into draining, so the receive
      // loop below collects its last frames.
      avcodec_send_packet(d, nullptr);
      flushed_ = true;
    } else if (packet_->stream_index == stream_) {
      if (avcodec_send_packet(d, packet_.get()) < 0) av_log(nullptr, AV_LOG_ERROR, "sound analysis: a damaged packet was skipped\n");
    }
    av_packet_unref(packet_.get());
    while (avcodec_receive_frame(d, frame_.get()) == 0) {
      Convert(*frame_, samples);
      av_frame_unref(frame_.get());
    }
    if (flushed_) {
      // What the resampler still holds.
      const int room = swr_get_out_samples(resample_, 0);
      if (room > 0) {
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        samples.resize(at + static_cast<std::size_t>(std::max(swr_convert(resample_, &out, room, nullptr, 0), 0)));
      }
      return !samples.empty();
    }
  }
  return true;
}

}  // namespace ffglhost
