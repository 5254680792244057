/*
 * Decodes one input audio stream and resamples it to the encoder's rate and sample format, with at
 * most two channels. The result is queued in a FIFO and encoded in whole frames into a new output
 * stream. Decode is called for each input packet, and Encode once for each video frame up to that
 * frame's time; its last call flushes the encoder. All positions are counted in output samples.
 * The first decoded frame fixes where the input stands, samples before the render's start are
 * dropped, and the count of samples sent gives each encoded frame its timestamp.
 */
#include "host/render/AudioTranscoder.h"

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

// Deleters so that unique_ptr frees the resampler and the FIFO through FFmpeg's own calls.
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Called for every packet: the message is made only on failure.
void Check(int code, const char* what) {
  if (code < 0) throw HostError(std::string("audio: ") + what + " (" + ffglhost::FFmpegError(code) + ")");
}

}  // namespace

struct AudioTranscoder::Impl {
  AVRational inputBase{1, 1};
  double origin = 0.0;  // seconds on the file's clock where output time 0 - start is
  AVStream* output = nullptr;
  ffglhost::CodecContextPtr decoder, encoder;
  std::unique_ptr<SwrContext, SwrFree> resample;
  std::unique_ptr<AVAudioFifo, FifoFree> fifo;
  // Resampled sound and one encoder frame's worth, allocated once (the
  // first grown when a decoded frame brings more than ever before): sound
  // goes through without allocating as the video advances.
  ffglhost::FramePtr decoded{av_frame_alloc()}, resampled{av_frame_alloc()}, chunk{av_frame_alloc()};
  // How many samples the resampled frame's buffer holds.
  int resampledRoom = 0;
  ffglhost::PacketPtr encoded{av_packet_alloc()};
  std::int64_t firstSample = 0;  // at the encoder's rate: the input position of the first frame
  std::int64_t samplesIn = -1;   // input position, in output samples, of the next resampled sample
  std::int64_t samplesOut = 0;   // samples handed to the encoder
};

AudioTranscoder::AudioTranscoder(const AVStream& in, AVFormatContext* file, double start, double origin)
    : m_(std::make_unique<Impl>()) {
  m_->inputBase = in.time_base;
  m_->origin = origin;
  const char* inName = avcodec_get_name(in.codecpar->codec_id);
  const AVCodec* decoder = avcodec_find_decoder(in.codecpar->codec_id);
  if (!decoder) throw HostError(std::string("audio: no decoder for ") + inName + " (use --no-audio)");
  m_->decoder.reset(avcodec_alloc_context3(decoder));
  AVCodecContext* d = m_->decoder.get();
  Check(avcodec_parameters_to_context(d, in.codecpar), "stream parameters");
  Check(avcodec_open2(d, decoder, nullptr), "the decoder did not open");
  // Output formats whose name contains "webm" get Opus; every other format gets AAC.
  const bool webm = std::string(file->oformat->name).find("webm") != std::string::npos;
  const AVCodec* encoder = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
  if (!encoder) throw HostError(std::string("audio: this FFmpeg has no ") + (webm ? "Opus" : "AAC") + " encoder (use --no-audio)");
  m_->encoder.reset(avcodec_alloc_context3(encoder));
  AVCodecContext* e = m_->encoder.get();
  // WebM is always 48000; otherwise the input's rate is kept, with 48000 when the input gives
  // none.
  e->sample_rate = webm ? 48000 : (d->sample_rate > 0 ? d->sample_rate : 48000);
  // Channels are capped at two: 6 become stereo, 1 stays mono, and an unknown count becomes 2.
  av_channel_layout_default(&e->ch_layout, std::min(d->ch_layout.nb_channels > 0 ? d->ch_layout.nb_channels : 2, 2));
  e->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  e->bit_rate = webm ? 128000 : 192000;
  // A time base of one sample makes a pts a sample count, which EncodeChunk relies on.
  e->time_base = AVRational{1, e->sample_rate};
  if (file->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(e, encoder, nullptr), "the encoder did not open");
  m_->output = avformat_new_stream(file, nullptr);
  if (!m_->output) throw HostError("audio: no stream");
  Check(avcodec_parameters_from_context(m_->output->codecpar, e), "stream parameters");
  m_->output->time_base = e->time_base;
  SwrContext* swr = nullptr;
  AVChannelLayout inLayout = d->ch_layout;
  // An unknown input layout is taken as stereo, matching the encoder's default above.
  if (inLayout.nb_channels <= 0) av_channel_layout_default(&inLayout, 2);
  Check(swr_alloc_set_opts2(&swr, &e->ch_layout, e->sample_fmt, e->sample_rate, &inLayout, d->sample_fmt, d->sample_rate, 0,
                            nullptr),
        "no resampler");
  m_->resample.reset(swr);
  Check(swr_init(swr), "no resampler");
  m_->fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, 4096));
  // Start 2.5 s at 48000 Hz gives sample 120000.
  m_->firstSample = std::llround(start * e->sample_rate);
  description_ = std::string("re-encoded ") + inName + " to " + encoder->name;
}

AudioTranscoder::~AudioTranscoder() = default;

void AudioTranscoder::Decode(const AVPacket& packet) {
  // A refused packet is logged rather than thrown so that one damaged packet does not stop the
  // render; frames already inside the decoder are still drained.
  if (avcodec_send_packet(m_->decoder.get(), &packet) < 0) av_log(nullptr, AV_LOG_ERROR, "audio: a damaged packet was skipped\n");
  while (avcodec_receive_frame(m_->decoder.get(), m_->decoded.get()) == 0) {
    // Only the first frame's timestamp is used; after that samplesIn advances by the samples made.
    // A pts at 1.0 s with origin 0.2 gives 0.8 s, so 38400 at 48000 Hz.
    if (m_->samplesIn < 0) {
      const std::int64_t pts = m_->decoded->best_effort_timestamp;
      const double from = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * av_q2d(m_->inputBase) - m_->origin;
      m_->samplesIn = std::llround(from * m_->encoder->sample_rate);
    }
    Resample(*m_->decoded);
    av_frame_unref(m_->decoded.get());
  }
}

// Into the queue of samples for the encoder, dropping what lies before the
// first frame.
void AudioTranscoder::Resample(const AVFrame& decoded) {
  Impl& t = *m_;
  const AVCodecContext* e = t.encoder.get();
  // The most samples this call can give back, counting those still held inside the resampler.
  const int room = swr_get_out_samples(t.resample.get(), decoded.nb_samples);
  // The FIFO grows before the write so that there is always room for what is made.
  Check(av_audio_fifo_realloc(t.fifo.get(), av_audio_fifo_size(t.fifo.get()) + room), "out of memory");
  // The buffer is replaced only when a frame needs more room than ever before.
  if (room > t.resampledRoom) {
    av_frame_unref(t.resampled.get());
    t.resampled->format = e->sample_fmt;
    t.resampled->nb_samples = room;
    Check(av_channel_layout_copy(&t.resampled->ch_layout, &e->ch_layout), "out of memory");
    Check(av_frame_get_buffer(t.resampled.get(), 0), "out of memory");
    t.resampledRoom = room;
  }
  const int made = swr_convert(t.resample.get(), t.resampled->data, room,
                               const_cast<const std::uint8_t**>(decoded.extended_data), decoded.nb_samples);
  Check(made, "resampling failed");
  // firstSample 120000, samplesIn 119000 and made 1500 give skip 1000, so 500 are queued; once
  // samplesIn reaches firstSample, skip is 0.
  const std::int64_t skip = std::clamp<std::int64_t>(t.firstSample - t.samplesIn, 0, made);
  t.samplesIn += made;
  if (made <= skip) return;
  std::uint8_t* planes[AV_NUM_DATA_POINTERS];
  // The step for one sample within a plane: one sample's bytes when planar, a whole interleaved
  // frame otherwise (stereo s16 takes 4).
  const int bytes = av_get_bytes_per_sample(e->sample_fmt) * (av_sample_fmt_is_planar(e->sample_fmt) ? 1 : e->ch_layout.nb_channels);
  // Each plane in use is moved forward past the skipped samples.
  for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) planes[p] = t.resampled->data[p] ? t.resampled->data[p] + skip * bytes : nullptr;
  av_audio_fifo_write(t.fifo.get(), reinterpret_cast<void**>(planes), static_cast<int>(made - skip));
}

void AudioTranscoder::Encode(AVFormatContext* file, double seconds, bool last) {
  const AVCodecContext* e = m_->encoder.get();
  // 2.0 s at 48000 Hz gives a limit of 96000 samples.
  const std::int64_t limit = std::llround(seconds * e->sample_rate);
  const int frameSize = e->frame_size > 0 ? e->frame_size : 1024;
  for (;;) {
    // Encoders take whole frames; only the last may be short.
    const std::int64_t left = limit - m_->samplesOut;
    const int available = av_audio_fifo_size(m_->fifo.get());
    const std::int64_t wanted = last ? std::min<std::int64_t>(frameSize, left) : frameSize;
    // Before the last call a frame goes out only when a whole frame is queued and fits before the
    // limit: frame size 1024, samplesOut 95000 and limit 96000 leave 1000, so it waits. On the
    // last call it takes what is left, up to a frame.
    if (wanted <= 0 || available == 0 || (!last && (left < frameSize || available < frameSize))) break;
    const int take = static_cast<int>(std::min<std::int64_t>(wanted, available));
    EncodeChunk(file, take);
    if (take < frameSize) break;  // a short frame ends the stream
  }
  if (!last) return;
  // A null frame asks the encoder to flush; WriteEncoded then drains its remaining packets.
  avcodec_send_frame(m_->encoder.get(), nullptr);
  WriteEncoded(file);
}

void AudioTranscoder::EncodeChunk(AVFormatContext* file, int samples) {
  Impl& t = *m_;
  AVCodecContext* e = t.encoder.get();
  // The frame is allocated once at full size; nb_samples is lowered afterwards for a short last
  // frame.
  if (!t.chunk->buf[0]) {
    t.chunk->format = e->sample_fmt;
    t.chunk->nb_samples = e->frame_size > 0 ? e->frame_size : 1024;
    t.chunk->sample_rate = e->sample_rate;
    Check(av_channel_layout_copy(&t.chunk->ch_layout, &e->ch_layout), "out of memory");
    Check(av_frame_get_buffer(t.chunk.get(), 0), "out of memory");
  }
  // The encoder has let go of the last frame by now; if not, this copies.
  Check(av_frame_make_writable(t.chunk.get()), "out of memory");
  t.chunk->nb_samples = samples;
  av_audio_fifo_read(t.fifo.get(), reinterpret_cast<void**>(t.chunk->data), samples);
  // The count of samples sent so far is the pts, in the encoder's one-sample time base.
  t.chunk->pts = t.samplesOut;
  t.samplesOut += samples;
  Check(avcodec_send_frame(e, t.chunk.get()), "encoding failed");
  WriteEncoded(file);
}

void AudioTranscoder::WriteEncoded(AVFormatContext* file) {
  while (avcodec_receive_packet(m_->encoder.get(), m_->encoded.get()) == 0) {
    // The muxer may change the stream's time base when it writes the header, so packets are
    // rescaled to it.
    av_packet_rescale_ts(m_->encoded.get(), m_->encoder->time_base, m_->output->time_base);
    m_->encoded->stream_index = m_->output->index;
    Check(av_interleaved_write_frame(file, m_->encoded.get()), "writing a packet failed");
  }
}

}  // namespace ffglrender
