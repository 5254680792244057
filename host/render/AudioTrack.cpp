#include "host/render/AudioTrack.h"

#include "host/HostError.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace ffglrender {
using ffglhost::HostError;

namespace {

struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Called for every packet: the message is made only on failure.
void Check(int code, const char* what) {
  if (code < 0) throw HostError(std::string("audio: ") + what + " (" + FFmpegError(code) + ")");
}

}  // namespace

// Decoding, resampling and encoding for a container that cannot take the
// input's sound as it is.
struct AudioTrack::Transcoder {
  CodecContextPtr decoder, encoder;
  std::unique_ptr<SwrContext, SwrFree> resample;
  std::unique_ptr<AVAudioFifo, FifoFree> fifo;
  // Resampled sound and one encoder frame's worth, allocated once (the
  // first grown when a decoded frame brings more than ever before): sound
  // goes through without allocating as the video advances.
  FramePtr decoded{av_frame_alloc()}, resampled{av_frame_alloc()}, chunk{av_frame_alloc()};
  int resampledRoom = 0;
  PacketPtr encoded{av_packet_alloc()};
  std::int64_t firstSample = 0;  // at the encoder's rate: the input position of the first frame
  std::int64_t samplesIn = -1;   // input position, in output samples, of the next resampled sample
  std::int64_t samplesOut = 0;   // samples handed to the encoder
};

std::unique_ptr<AudioTrack> AudioTrack::Open(const std::string& input, double start) {
  std::unique_ptr<AudioTrack> track(new AudioTrack());
  AVFormatContext* opened = nullptr;
  if (input.find('%') != std::string::npos || avformat_open_input(&opened, input.c_str(), nullptr, nullptr) < 0) return nullptr;
  track->input_.reset(opened);
  if (avformat_find_stream_info(opened, nullptr) < 0) return nullptr;
  track->streamIndex_ = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (track->streamIndex_ < 0) return nullptr;
  for (unsigned i = 0; i < opened->nb_streams; ++i)
    if (static_cast<int>(i) != track->streamIndex_) opened->streams[i]->discard = AVDISCARD_ALL;
  track->start_ = start;
  if (start > 0.0) av_seek_frame(opened, -1, static_cast<std::int64_t>(start * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
  return track;
}

AudioTrack::~AudioTrack() = default;

void AudioTrack::AddStream(AVFormatContext* file) {
  const AVStream* in = input_->streams[streamIndex_];
  output_ = avformat_new_stream(file, nullptr);
  if (!output_) throw HostError("audio: no stream");
  const char* inName = avcodec_get_name(in->codecpar->codec_id);
  if (avformat_query_codec(file->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1) {
    Check(avcodec_parameters_copy(output_->codecpar, in->codecpar), "stream parameters");
    output_->codecpar->codec_tag = 0;
    output_->time_base = in->time_base;
    description_ = std::string("copied ") + inName;
    return;
  }
  auto t = std::make_unique<Transcoder>();
  const AVCodec* decoder = avcodec_find_decoder(in->codecpar->codec_id);
  if (!decoder) throw HostError(std::string("audio: no decoder for ") + inName + " (use --no-audio)");
  t->decoder.reset(avcodec_alloc_context3(decoder));
  Check(avcodec_parameters_to_context(t->decoder.get(), in->codecpar), "stream parameters");
  Check(avcodec_open2(t->decoder.get(), decoder, nullptr), "the decoder did not open");
  const bool webm = std::string(file->oformat->name).find("webm") != std::string::npos;
  const AVCodec* encoder = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
  if (!encoder) throw HostError(std::string("audio: this FFmpeg has no ") + (webm ? "Opus" : "AAC") + " encoder (use --no-audio)");
  t->encoder.reset(avcodec_alloc_context3(encoder));
  AVCodecContext* e = t->encoder.get();
  e->sample_rate = webm ? 48000 : (t->decoder->sample_rate > 0 ? t->decoder->sample_rate : 48000);
  const int channels = std::min(t->decoder->ch_layout.nb_channels > 0 ? t->decoder->ch_layout.nb_channels : 2, 2);
  av_channel_layout_default(&e->ch_layout, channels);
  e->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  e->bit_rate = webm ? 128000 : 192000;
  e->time_base = AVRational{1, e->sample_rate};
  if (file->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(e, encoder, nullptr), "the encoder did not open");
  Check(avcodec_parameters_from_context(output_->codecpar, e), "stream parameters");
  output_->time_base = e->time_base;
  SwrContext* swr = nullptr;
  AVChannelLayout inLayout = t->decoder->ch_layout;
  if (inLayout.nb_channels <= 0) av_channel_layout_default(&inLayout, 2);
  Check(swr_alloc_set_opts2(&swr, &e->ch_layout, e->sample_fmt, e->sample_rate, &inLayout, t->decoder->sample_fmt,
                            t->decoder->sample_rate, 0, nullptr),
        "no resampler");
  t->resample.reset(swr);
  Check(swr_init(swr), "no resampler");
  t->fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, 4096));
  t->firstSample = std::llround(start_ * e->sample_rate);
  transcoder_ = std::move(t);
  description_ = std::string("re-encoded ") + inName + " to " + encoder->name;
}

void AudioTrack::WritePacket(AVFormatContext* file, AVPacket& packet) {
  packet.stream_index = output_->index;
  Check(av_interleaved_write_frame(file, &packet), "writing a packet failed");
}

void AudioTrack::WriteUntil(AVFormatContext* file, double seconds, bool last) {
  const AVStream* in = input_->streams[streamIndex_];
  const double base = av_q2d(in->time_base);
  const std::int64_t streamStart = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time;
  Transcoder* t = transcoder_.get();
  // Reads ahead a little beyond `seconds` so that the muxer can interleave.
  while (!inputEnded_) {
    if (!pending_) {
      const int read = av_read_frame(input_.get(), packet_.get());
      if (read < 0) {
        inputEnded_ = true;
        break;
      }
      if (packet_->stream_index != streamIndex_ || packet_->pts == AV_NOPTS_VALUE) {
        av_packet_unref(packet_.get());
        continue;
      }
      pending_ = true;
    }
    const double at = static_cast<double>(packet_->pts - streamStart) * base - start_;
    if (at >= seconds) {
      if (last) {
        av_packet_unref(packet_.get());
        pending_ = false;
        inputEnded_ = true;
      }
      break;
    }
    pending_ = false;
    if (!t) {
      // Whole packets: those starting inside the rendered range.
      const double length = static_cast<double>(packet_->duration) * base;
      if (at >= -0.5 * length && at < seconds - 0.5 * length) {
        const std::int64_t shift = streamStart + static_cast<std::int64_t>(std::llround(start_ / base));
        packet_->pts -= shift;
        if (packet_->dts != AV_NOPTS_VALUE) packet_->dts -= shift;
        av_packet_rescale_ts(packet_.get(), in->time_base, output_->time_base);
        WritePacket(file, *packet_);
      }
      av_packet_unref(packet_.get());
      continue;
    }
    if (avcodec_send_packet(t->decoder.get(), packet_.get()) < 0) av_log(nullptr, AV_LOG_ERROR, "audio: a damaged packet was skipped\n");
    av_packet_unref(packet_.get());
    while (avcodec_receive_frame(t->decoder.get(), t->decoded.get()) == 0) {
      AVCodecContext* e = t->encoder.get();
      if (t->samplesIn < 0) {
        const std::int64_t pts = t->decoded->best_effort_timestamp;
        const double from = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts - streamStart) * base;
        t->samplesIn = std::llround(from * e->sample_rate);
      }
      const int room = swr_get_out_samples(t->resample.get(), t->decoded->nb_samples);
      Check(av_audio_fifo_realloc(t->fifo.get(), av_audio_fifo_size(t->fifo.get()) + room), "out of memory");
      if (room > t->resampledRoom) {
        av_frame_unref(t->resampled.get());
        t->resampled->format = e->sample_fmt;
        t->resampled->nb_samples = room;
        Check(av_channel_layout_copy(&t->resampled->ch_layout, &e->ch_layout), "out of memory");
        Check(av_frame_get_buffer(t->resampled.get(), 0), "out of memory");
        t->resampledRoom = room;
      }
      const int made = swr_convert(t->resample.get(), t->resampled->data, room,
                                   const_cast<const std::uint8_t**>(t->decoded->extended_data), t->decoded->nb_samples);
      Check(made, "resampling failed");
      // Drop what lies before the first frame.
      const std::int64_t skip = std::clamp<std::int64_t>(t->firstSample - t->samplesIn, 0, made);
      t->samplesIn += made;
      if (made > skip) {
        std::uint8_t* planes[AV_NUM_DATA_POINTERS];
        const int bytes = av_get_bytes_per_sample(e->sample_fmt) * (av_sample_fmt_is_planar(e->sample_fmt) ? 1 : e->ch_layout.nb_channels);
        for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p)
          planes[p] = t->resampled->data[p] ? t->resampled->data[p] + skip * bytes : nullptr;
        av_audio_fifo_write(t->fifo.get(), reinterpret_cast<void**>(planes), static_cast<int>(made - skip));
      }
      av_frame_unref(t->decoded.get());
    }
  }
  if (!t) return;
  // Encode whole encoder frames up to `seconds`; at the end, the rest.
  AVCodecContext* e = t->encoder.get();
  const std::int64_t limit = std::llround(seconds * e->sample_rate);
  const int frameSize = e->frame_size > 0 ? e->frame_size : 1024;
  for (;;) {
    // Encoders take whole frames; only the last may be short.
    const std::int64_t left = limit - t->samplesOut;
    const int available = av_audio_fifo_size(t->fifo.get());
    const std::int64_t wanted = last ? std::min<std::int64_t>(frameSize, left) : frameSize;
    if (wanted <= 0 || available == 0 || (!last && (left < frameSize || available < frameSize))) break;
    const int take = static_cast<int>(std::min<std::int64_t>(wanted, available));
    if (!t->chunk->buf[0]) {
      t->chunk->format = e->sample_fmt;
      t->chunk->nb_samples = frameSize;
      t->chunk->sample_rate = e->sample_rate;
      Check(av_channel_layout_copy(&t->chunk->ch_layout, &e->ch_layout), "out of memory");
      Check(av_frame_get_buffer(t->chunk.get(), 0), "out of memory");
    }
    // The encoder has let go of the last frame by now; if not, this copies.
    Check(av_frame_make_writable(t->chunk.get()), "out of memory");
    t->chunk->nb_samples = take;
    av_audio_fifo_read(t->fifo.get(), reinterpret_cast<void**>(t->chunk->data), take);
    t->chunk->pts = t->samplesOut;
    t->samplesOut += take;
    Check(avcodec_send_frame(e, t->chunk.get()), "encoding failed");
    while (avcodec_receive_packet(e, t->encoded.get()) == 0) {
      av_packet_rescale_ts(t->encoded.get(), e->time_base, output_->time_base);
      WritePacket(file, *t->encoded);
    }
    if (take < frameSize) break;  // a short frame ends the stream
  }
  if (last) {
    avcodec_send_frame(e, nullptr);
    while (avcodec_receive_packet(e, t->encoded.get()) == 0) {
      av_packet_rescale_ts(t->encoded.get(), e->time_base, output_->time_base);
      WritePacket(file, *t->encoded);
    }
  }
}

}  // namespace ffglrender
