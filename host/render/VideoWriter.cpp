/*
 * Encodes premultiplied pictures into an MP4, MOV or WebM file with FFmpeg, optionally interleaved
 * with an audio track. The free functions resolve a container's muxer, default encoder and pixel
 * format, and check the combination before anything opens. The constructor builds the muxer,
 * encoder, stream and header in the order FFmpeg needs, and prepares one reusable frame and
 * converter. Write converts each picture into that frame, encodes it, drains the packets and lets
 * the audio catch up to the video's time. Finish flushes the encoder and the rest of the audio,
 * then writes the trailer once.
 */
#include "host/render/VideoWriter.h"

#include "host/FFmpegUtil.h"
#include "host/HostError.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

namespace {

// Holds one row per supported container: the extension name, the muxer to ask FFmpeg for, and the
// encoder used when none is named.
struct ContainerDefaults {
  const char* container;
  const char* muxer;
  const char* codec;
};

constexpr ContainerDefaults kContainers[] = {
    {"mp4", "mp4", "libx264"},
    {"mov", "mov", "prores_ks"},
    {"webm", "webm", "libvpx-vp9"},
};

const ContainerDefaults& Defaults(const std::string& container) {
  for (const ContainerDefaults& d : kContainers)
    if (container == d.container) return d;
  throw HostError("no video container \"" + container + "\"");
}

std::string DefaultPixelFormat(const std::string& codec) {
  if (codec == "prores_ks" || codec == "prores" || codec == "prores_aw") return "yuva444p10le";
  if (codec == "qtrle") return "argb";
  if (codec == "libvpx-vp9") return "yuva420p";
  return "yuv420p";
}

const AVCodec* Encoder(const std::string& name) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(name.c_str());
  // An encoder of that name that is not a video encoder is refused as well.
  if (!encoder || encoder->type != AVMEDIA_TYPE_VIDEO)
    throw HostError("--codec " + name + ": this FFmpeg has no such video encoder");
  return encoder;
}

bool HasAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

bool IsRgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// What the pictures are encoded in, for players to decode them right:
// BT.709 YUV in limited range, or RGB coded like sRGB (as PNG files are).
void TagColour(AVCodecContext& codec, bool rgb) {
  codec.color_primaries = AVCOL_PRI_BT709;
  // RGB is tagged full range with the sRGB transfer. YUV gets the BT.709 matrix and transfer in
  // limited (MPEG) range.
  codec.color_range = rgb ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  codec.colorspace = rgb ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
  codec.color_trc = rgb ? AVCOL_TRC_IEC61966_2_1 : AVCOL_TRC_BT709;
}

}  // namespace

std::string VideoContainer(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ContainerDefaults& d : kContainers)
    if (extension == std::string(".") + d.container) return d.container;
  // Any other extension gives an empty string, which callers can test for before Defaults would
  // throw.
  return "";
}

std::string VideoPixelFormat(const std::string& container, const VideoSettings& s) {
  const ContainerDefaults& defaults = Defaults(container);
  const std::string codecName = s.codec.value_or(defaults.codec);
  const AVCodec* encoder = Encoder(codecName);
  const AVOutputFormat* muxer = av_guess_format(defaults.muxer, nullptr, nullptr);
  // avformat_query_codec returns 1 only when the muxer is known to hold the codec. Both 0 and a
  // negative (unknown) answer are refused here.
  if (!muxer || avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL) != 1)
    throw HostError("--codec " + codecName + " cannot go into ." + container + " files");
  const std::string name = s.pixFmt.value_or(DefaultPixelFormat(codecName));
  const AVPixelFormat format = av_get_pix_fmt(name.c_str());
  if (format == AV_PIX_FMT_NONE) throw HostError("--pix-fmt " + name + ": no such pixel format");
  // An encoder that lists no pixel formats takes the named one unchecked. Otherwise the error
  // names every format the encoder takes.
  if (const AVPixelFormat* formats = encoder->pix_fmts) {
    bool supported = false;
    std::string list;
    for (; *formats != AV_PIX_FMT_NONE; ++formats) {
      supported = supported || *formats == format;
      list += (list.empty() ? "" : ", ") + std::string(av_get_pix_fmt_name(*formats));
    }
    if (!supported) throw HostError("--pix-fmt " + name + ": " + codecName + " takes " + list);
  }
  return name;
}

bool NeedsEvenSize(const std::string& pixFmt) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(av_get_pix_fmt(pixFmt.c_str()));
  // Checks for subsampled chroma. yuv420p has both log2 shifts at 1, so 1920x1081 is refused,
  // while yuv444p has 0 and takes any size.
  return d && (d->log2_chroma_w > 0 || d->log2_chroma_h > 0);
}

bool IsDeepPixelFormat(const std::string& pixFmt) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(av_get_pix_fmt(pixFmt.c_str()));
  return d && d->comp[0].depth > 8;
}

// Holds every FFmpeg object of one open file. The destructor closes the output I/O if it is still
// open and frees the muxer context, which also covers a constructor that throws part way.
struct VideoWriter::Impl {
  std::string name;
  AVFormatContext* format = nullptr;
  ffglhost::CodecContextPtr codec;
  AVStream* stream = nullptr;
  AudioFeed* audio = nullptr;
  ffglhost::FramePtr frame{av_frame_alloc()};
  ffglhost::PacketPtr packet{av_packet_alloc()};
  ffglhost::SwsPtr convert;
  ffglhost::SampleDepth convertDepth = ffglhost::SampleDepth::k8;
  ffglhost::Image straight;  // the picture with straight alpha, for formats that keep it
  bool alpha = false;
  double fps = 30.0;
  // Presentation time in encoder ticks: one tick per frame, since time_base is 1/fps.
  std::int64_t nextPts = 0;
  bool finished = false;

  ~Impl() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  [[noreturn]] void Fail(const std::string& what, int code) const {
    throw HostError("cannot write " + name + ": " + what + " (" + ffglhost::FFmpegError(code) + ")");
  }

  void Check(int code, const char* what) const {
    if (code < 0) Fail(what, code);
  }

  void Drain() {
    for (;;) {
      const int received = avcodec_receive_packet(codec.get(), packet.get());
      // EAGAIN means the encoder wants more input, and EOF means it is fully flushed. Either one
      // ends this round of draining.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      Check(received, "encoding failed");
      // Packets come out in the codec's 1/fps ticks and are rescaled to the stream's time base,
      // which the muxer may change in avformat_write_header.
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet.get()), "writing a packet failed");
    }
  }

  // Colour conversion from pictures of `depth`; made again only when the
  // depth changes.
  void PrepareConversion(ffglhost::SampleDepth depth) {
    // The swscale context is built from the frame's size and format, so those fields must be set
    // first. It is rebuilt only when the picture depth changes.
    if (convert && depth == convertDepth) return;
    const auto from = depth == ffglhost::SampleDepth::k16 ? AV_PIX_FMT_RGBA64 : AV_PIX_FMT_RGBA;
    const auto to = static_cast<AVPixelFormat>(frame->format);
    convert.reset(sws_getContext(frame->width, frame->height, from, frame->width, frame->height, to,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr));
    if (!convert) throw HostError("cannot write " + name + ": no colour conversion to " + av_get_pix_fmt_name(to));
    if (!IsRgb(to)) {
      // YUV targets use BT.709 coefficients, with full-range RGB in and limited-range YUV out to
      // match TagColour. Brightness is 0, and contrast and saturation are 1.0 in 16.16 fixed
      // point.
      const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
      sws_setColorspaceDetails(convert.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    convertDepth = depth;
  }

  void SetEncoderOptions(const std::string& codecName, const VideoSettings& s) {
    void* options = codec->priv_data;
    if (codecName == "libx264") {
      // Options go into the encoder's private data before avcodec_open2 reads them. x264 defaults
      // to the medium preset and crf 18.
      av_opt_set(options, "preset", s.preset.value_or("medium").c_str(), 0);
      av_opt_set_int(options, "crf", s.crf.value_or(18), 0);
    } else if (codecName == "libvpx-vp9") {
      // Constant quality: crf with no bit-rate cap.
      codec->bit_rate = 0;
      av_opt_set_int(options, "crf", s.crf.value_or(30), 0);
      av_opt_set(options, "deadline", "good", 0);
      av_opt_set_int(options, "cpu-used", 4, 0);
      av_opt_set_int(options, "row-mt", 1, 0);
    } else if (codecName == "libx265") {
      // x265 prints its own log; errors only, like every other encoder here.
      av_opt_set(options, "x265-params", "log-level=error", 0);
    } else if (codecName == "prores_ks") {
      // Profile 4444 keeps the alpha plane; hq is used otherwise.
      av_opt_set(options, "profile", alpha ? "4444" : "hq", 0);
      av_opt_set_int(options, "alpha_bits", 16, 0);
      av_opt_set(options, "vendor", "apl0", 0);
    } else if (s.crf) {
      throw HostError("--crf applies to libx264 and libvpx-vp9, not " + codecName);
    }
    if (s.preset && codecName != "libx264") throw HostError("--preset applies to libx264, not " + codecName);
  }
};

VideoWriter::VideoWriter(const std::string& path, const std::string& container, const VideoSettings& s,
                         const std::string& nameForMessages, AudioFeed* audio)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.name = nameForMessages;
  m.audio = audio;
  m.fps = s.fps;
  const ContainerDefaults& defaults = Defaults(container);
  const std::string codecName = s.codec.value_or(defaults.codec);
  // VideoPixelFormat repeats the codec, muxer and pixel-format checks, so a bad combination throws
  // before any muxer or encoder is made.
  const AVPixelFormat pixFmt = av_get_pix_fmt(VideoPixelFormat(container, s).c_str());
  if (NeedsEvenSize(av_get_pix_fmt_name(pixFmt)) && (s.width % 2 || s.height % 2))
    throw HostError("cannot write " + m.name + ": " + av_get_pix_fmt_name(pixFmt) + " needs an even width and height, not " +
                    std::to_string(s.width) + "x" + std::to_string(s.height));
  m.alpha = HasAlpha(pixFmt);
  m.Check(avformat_alloc_output_context2(&m.format, nullptr, defaults.muxer, path.c_str()), "no muxer");
  const AVCodec* encoder = Encoder(codecName);
  m.codec.reset(avcodec_alloc_context3(encoder));
  // Writes fps as a fraction with a denominator of at most 100000: 29.97 gives 2997/100 and 30
  // gives 30/1. The time base is its inverse, so there is one tick per frame.
  const AVRational rate = av_d2q(s.fps, 100000);
  m.codec->width = s.width;
  m.codec->height = s.height;
  m.codec->pix_fmt = pixFmt;
  m.codec->framerate = rate;
  m.codec->time_base = av_inv_q(rate);
  m.codec->gop_size = 60;
  m.codec->thread_count = 2;
  TagColour(*m.codec, IsRgb(pixFmt));
  // A muxer that asks for global headers needs the codec headers out of band, so the flag must be
  // set before the encoder opens.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  m.SetEncoderOptions(codecName, s);
  m.Check(avcodec_open2(m.codec.get(), encoder, nullptr), "the video encoder did not open");

  m.stream = avformat_new_stream(m.format, nullptr);
  if (!m.stream) throw HostError("cannot write " + m.name + ": no stream");
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = rate;
  // Stream parameters are copied from the opened encoder, so they include whatever extradata
  // avcodec_open2 produced.
  m.Check(avcodec_parameters_from_context(m.stream->codecpar, m.codec.get()), "stream parameters");
  // VP9 in WebM carries alpha in side data that players look for by this tag.
  if (container == "webm" && m.alpha) av_dict_set(&m.stream->metadata, "alpha_mode", "1", 0);
  if (audio) audio->AddStream(m.format);
  for (const auto& [key, value] : s.tags) av_dict_set(&m.format->metadata, key.c_str(), value.c_str(), 0);
  // The file opens only after every stream and all metadata exist, since the header written next
  // fixes them.
  m.Check(avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot open the file");
  AVDictionary* muxerOptions = nullptr;
  // Keys of our own are kept only as QuickTime metadata keys.
  if (container == "mp4" || container == "mov")
    av_dict_set(&muxerOptions, "movflags", s.tags.empty() ? "+faststart" : "+faststart+use_metadata_tags", 0);
  // The dictionary is freed before the header's result is checked, so a failed header does not
  // leak it.
  const int header = avformat_write_header(m.format, &muxerOptions);
  av_dict_free(&muxerOptions);
  m.Check(header, "cannot write the header");

  m.frame->format = pixFmt;
  m.frame->width = s.width;
  m.frame->height = s.height;
  // Some encoders (ProRes) write the frame's tags into every frame header,
  // which players believe over the container's.
  m.frame->color_range = m.codec->color_range;
  m.frame->colorspace = m.codec->colorspace;
  m.frame->color_primaries = m.codec->color_primaries;
  m.frame->color_trc = m.codec->color_trc;
  m.Check(av_frame_get_buffer(m.frame.get(), 0), "out of memory");
  // Builds the converter now for the expected depth, so the first Write at that depth does not
  // have to.
  m.PrepareConversion(s.pictureDepth);
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::Write(const ffglhost::Image& picture) {
  Impl& m = *impl_;
  // If the encoder still references the last frame's buffers, this gives the frame fresh ones
  // before they are overwritten.
  m.Check(av_frame_make_writable(m.frame.get()), "out of memory");
  m.PrepareConversion(picture.depth);
  // Without alpha, premultiplied colour over black is the colour itself.
  const ffglhost::Image* source = &picture;
  if (m.alpha) {
    ffglhost::ChangeDepth(picture, picture.depth, m.straight);  // a copy; no allocation after the first frame
    ffglhost::Unpremultiply(m.straight);
    source = &m.straight;
  }
  // Rows are bottom-up: start at the last row and step backwards.
  const std::uint8_t* top = source->Row(source->height - 1);
  // A negative stride walks upward through memory, so swscale reads the top row first and the
  // video is not upside down.
  const int stride = -source->width * static_cast<int>(source->BytesPerPixel());
  sws_scale(m.convert.get(), &top, &stride, 0, source->height, m.frame->data, m.frame->linesize);
  m.frame->pts = m.nextPts++;
  m.Check(avcodec_send_frame(m.codec.get(), m.frame.get()), "encoding failed");
  m.Drain();
  // After each frame the audio is written up to the video's end time: 10 frames at 25 fps gives
  // 0.4 s.
  if (m.audio) m.audio->WriteUntil(m.format, static_cast<double>(m.nextPts) / m.fps, false);
}

void VideoWriter::Finish() {
  Impl& m = *impl_;
  if (m.finished) return;
  // A null frame tells the encoder to flush, and Drain then collects the remaining delayed packets
  // until EOF.
  m.Check(avcodec_send_frame(m.codec.get(), nullptr), "encoding failed");
  m.Drain();
  if (m.audio) m.audio->WriteUntil(m.format, static_cast<double>(m.nextPts) / m.fps, true);
  m.Check(av_write_trailer(m.format), "cannot complete the file");
  // avio_closep clears pb, so the Impl destructor does not close it a second time.
  m.Check(avio_closep(&m.format->pb), "cannot close the file");
  m.finished = true;
}

}  // namespace ffglrender
