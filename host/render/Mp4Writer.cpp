/*
 * The constructor sets up the whole chain at once: an MP4 muxer, an H.264 encoder at the given
 * rate, a stream with the encoder's parameters, the header, one reusable YUV 4:2:0 frame and an
 * RGBA to YUV converter. Write converts each picture into that frame, numbers it and drains
 * whatever packets the encoder has ready into the file; Finish flushes the encoder and writes the
 * trailer, once.
 */
#include "Mp4Writer.h"

#include "FFmpegUtil.h"
#include "HostError.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/rational.h>
}

namespace ffglrender {
using ffglhost::HostError;

struct Mp4Writer::Impl {
  std::string name;
  AVFormatContext* format = nullptr;
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  FramePtr frame{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  SwsPtr convert;
  std::int64_t nextPts = 0;
  bool finished = false;

  ~Impl() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  [[noreturn]] void Fail(const std::string& what, int code) const {
    throw HostError("cannot write " + name + ": " + what + " (" + FFmpegError(code) + ")");
  }

  void Check(int code, const char* what) const {
    if (code < 0) Fail(what, code);
  }

  // EAGAIN means the encoder needs more frames and EOF that it has been flushed; both end this
  // round. Packet times move from the codec's time base to the stream's, which the muxer may have
  // changed when writing the header.
  void Drain() {
    for (;;) {
      const int received = avcodec_receive_packet(codec.get(), packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      Check(received, "encoding failed");
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet.get()), "writing a packet failed");
    }
  }
};

namespace {

const AVCodec* H264Encoder() {
  // libx264 where FFmpeg has it; any other H.264 encoder otherwise.
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

}  // namespace

Mp4Writer::Mp4Writer(const std::string& path, int width, int height, double fps, const std::string& nameForMessages)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.name = nameForMessages;
  // 4:2:0 keeps one colour sample per 2x2 block, so both sides must be even.
  if (width % 2 || height % 2)
    throw HostError("MP4 output needs an even width and height, not " + std::to_string(width) + "x" +
                    std::to_string(height) + " (choose one with --size, or write PNG)");
  m.Check(avformat_alloc_output_context2(&m.format, nullptr, "mp4", path.c_str()), "no MP4 muxer");
  const AVCodec* encoder = H264Encoder();
  if (!encoder) throw HostError("cannot write " + m.name + ": this FFmpeg has no H.264 encoder");
  m.codec.reset(avcodec_alloc_context3(encoder));
  const AVRational rate = av_d2q(fps, 100000);
  m.codec->width = width;
  m.codec->height = height;
  m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  m.codec->framerate = rate;
  // With a time base of one over the rate, each pts step is one frame.
  m.codec->time_base = av_inv_q(rate);
  m.codec->gop_size = 60;
  m.codec->thread_count = 2;
  m.codec->color_range = AVCOL_RANGE_MPEG;
  m.codec->colorspace = AVCOL_SPC_BT709;
  m.codec->color_primaries = AVCOL_PRI_BT709;
  m.codec->color_trc = AVCOL_TRC_BT709;
  // Containers that keep codec headers globally need the encoder to put them in extradata rather
  // than in the stream.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // These are libx264 options and their results are not checked, so another H.264 encoder without
  // them opens with its own settings.
  av_opt_set(m.codec->priv_data, "preset", "medium", 0);
  av_opt_set(m.codec->priv_data, "crf", "18", 0);
  m.Check(avcodec_open2(m.codec.get(), encoder, nullptr), "the H.264 encoder did not open");

  m.stream = avformat_new_stream(m.format, nullptr);
  if (!m.stream) throw HostError("cannot write " + m.name + ": no stream");
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = rate;
  m.Check(avcodec_parameters_from_context(m.stream->codecpar, m.codec.get()), "stream parameters");
  m.Check(avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot open the file");
  m.Check(avformat_write_header(m.format, nullptr), "cannot write the header");

  m.frame->format = AV_PIX_FMT_YUV420P;
  m.frame->width = width;
  m.frame->height = height;
  m.Check(av_frame_get_buffer(m.frame.get(), 0), "out of memory");
  m.convert.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  if (!m.convert) throw HostError("cannot write " + m.name + ": no colour conversion to YUV 4:2:0");
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Full-range source (1) to limited-range output (0), matching color_range; brightness 0, with
  // contrast and saturation 1 << 16, which is 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(m.convert.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

Mp4Writer::~Mp4Writer() = default;

void Mp4Writer::Write(const ffglhost::Image& picture) {
  Impl& m = *impl_;
  // The encoder may still hold a reference to the frame's buffers; making it writable gives Write
  // its own before they are overwritten.
  m.Check(av_frame_make_writable(m.frame.get()), "out of memory");
  // Premultiplied colour over black is the colour itself; alpha is dropped.
  // Rows are bottom-up: start at the last row and step backwards.
  const std::uint8_t* top = picture.Row(picture.height - 1);
  const int stride = -picture.width * 4;
  sws_scale(m.convert.get(), &top, &stride, 0, picture.height, m.frame->data, m.frame->linesize);
  m.frame->pts = m.nextPts++;
  m.Check(avcodec_send_frame(m.codec.get(), m.frame.get()), "encoding failed");
  m.Drain();
}

void Mp4Writer::Finish() {
  Impl& m = *impl_;
  // A second call returns at once rather than sending another flush.
  if (m.finished) return;
  m.Check(avcodec_send_frame(m.codec.get(), nullptr), "encoding failed");
  m.Drain();
  m.Check(av_write_trailer(m.format), "cannot complete the file");
  m.Check(avio_closep(&m.format->pb), "cannot close the file");
  m.finished = true;
}

}  // namespace ffglrender
