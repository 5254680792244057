/*
 * Impl keeps two pictures, current and the decoded-ahead next, and PictureAt moves next into
 * current while next's time is not past the asked time, so the picture shown is the last one at or
 * before it. DecodeNext pulls packets of the chosen stream through the decoder, converts each
 * picture to premultiplied RGBA at its own size and stamps it with seconds from the stream's
 * start. Open must run first: it decodes the first picture and tries a second, and a file with
 * only one is treated as a still.
 */
#include "MediaReader.h"

#include "FFmpegUtil.h"
#include "FitPicture.h"
#include "HostError.h"

#include <cmath>
#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

struct MediaReader::Impl {
  std::string path;
  AVFormatContext* format = nullptr;
  int streamIndex = -1;
  CodecContextPtr codec;
  FramePtr frame{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  SwsPtr convert;
  ffglhost::Image current;         // the newest picture at its own size
  double currentTime = 0.0;        // seconds from the start
  std::optional<ffglhost::Image> next;  // decoded, not yet shown
  double nextTime = 0.0;
  bool ended = false;
  bool still = false;
  int decoded = 0;

  ~Impl() { avformat_close_input(&format); }

  [[noreturn]] void Fail(const std::string& what) const { throw HostError("cannot read " + path + ": " + what); }

  AVStream* Stream() const { return format->streams[streamIndex]; }

  double Seconds(const AVFrame& f) const {
    const std::int64_t pts = f.best_effort_timestamp;
    // Without a time stamp the picture's index is used: index 50 at 25 fps gives 2 s, with 25 fps
    // assumed when the stream has no usable rate.
    if (pts == AV_NOPTS_VALUE) return decoded / FrameRateOr(25.0);
    // Subtracting the stream's start time makes its first picture 0 s even when the file's stamps
    // begin later.
    const std::int64_t start = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
    return static_cast<double>(pts - start) * av_q2d(Stream()->time_base);
  }

  double FrameRateOr(double fallback) const {
    const AVRational rate = Stream()->avg_frame_rate.num ? Stream()->avg_frame_rate : Stream()->r_frame_rate;
    const double fps = rate.den ? av_q2d(rate) : 0.0;
    // Rates of zero or below, or of 1000 and above, are taken as unknown.
    return fps > 0.0 && fps < 1000.0 ? fps : fallback;
  }

  ffglhost::Image ToImage(const AVFrame& f) {
    // Same size in and out, so the scaler only changes the pixel format; the cached context is
    // reused while the picture's format and size stay the same.
    convert.reset(sws_getCachedContext(convert.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width,
                                       f.height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr));
    if (!convert) Fail("unsupported pixel format");
    ffglhost::Image image(f.width, f.height);
    // Files store rows top-down; write them bottom-up by starting at the
    // last row with a negative stride.
    std::uint8_t* bottom[4] = {image.Row(f.height - 1), nullptr, nullptr, nullptr};
    const int stride[4] = {-f.width * 4, 0, 0, 0};
    sws_scale(convert.get(), f.data, f.linesize, 0, f.height, bottom, stride);
    ffglhost::Premultiply(image);
    return image;
  }

  // Decodes the next picture; false at the end of the file.
  bool DecodeNext() {
    for (;;) {
      const int received = avcodec_receive_frame(codec.get(), frame.get());
      if (received == 0) {
        next = ToImage(*frame);
        nextTime = Seconds(*frame);
        ++decoded;
        return true;
      }
      if (received == AVERROR_EOF) return false;
      if (received != AVERROR(EAGAIN)) Fail("decoding failed (" + FFmpegError(received) + ")");
      const int read = av_read_frame(format, packet.get());
      if (read < 0) {
        // A null packet puts the decoder into draining mode; the loop then receives what is left
        // and finally AVERROR_EOF.
        avcodec_send_packet(codec.get(), nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet->stream_index == streamIndex) {
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) Fail("decoding failed (" + FFmpegError(sent) + ")");
      }
      av_packet_unref(packet.get());
    }
  }

  void Open() {
    // A path with % is a numbered pattern, which has no single file to look for, so the existence
    // and folder tests are skipped.
    const bool pattern = path.find('%') != std::string::npos;
    std::error_code error;
    if (!pattern && !std::filesystem::exists(path, error)) throw HostError("input file " + path + " does not exist");
    if (!pattern && std::filesystem::is_directory(path, error)) throw HostError("input " + path + " is a folder, not a file");
    int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (code < 0) Fail(pattern ? "no numbered files match it (" + FFmpegError(code) + ")" : "not a video or image FFmpeg knows (" + FFmpegError(code) + ")");
    code = avformat_find_stream_info(format, nullptr);
    if (code < 0) Fail("not a video or image FFmpeg knows (" + FFmpegError(code) + ")");
    const AVCodec* decoder = nullptr;
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) Fail("it holds no video or image");
    codec.reset(avcodec_alloc_context3(decoder));
    if (avcodec_parameters_to_context(codec.get(), Stream()->codecpar) < 0) Fail("unreadable stream parameters");
    codec->thread_count = 2;
    if ((code = avcodec_open2(codec.get(), decoder, nullptr)) < 0) Fail("no decoder (" + FFmpegError(code) + ")");
    if (!DecodeNext()) Fail("it holds no decodable picture");
    current = std::move(*next);
    currentTime = nextTime;
    next.reset();
    // One picture and no second: an image, shown for as long as asked.
    still = !DecodeNext();
    ended = still;
  }
};

MediaReader::MediaReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  SilenceFFmpegLog();
  impl_->Open();
}

MediaReader::~MediaReader() = default;

int MediaReader::Width() const { return impl_->current.width; }
int MediaReader::Height() const { return impl_->current.height; }

std::optional<double> MediaReader::FrameRate() const {
  const double fps = impl_->FrameRateOr(0.0);
  // A still has no rate even when its stream reports one.
  return fps > 0.0 && !IsStill() ? std::optional<double>(fps) : std::nullopt;
}

std::optional<double> MediaReader::Duration() const {
  const AVStream* stream = impl_->Stream();
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  if (impl_->format->duration != AV_NOPTS_VALUE && impl_->format->duration > 0)
    return static_cast<double>(impl_->format->duration) / AV_TIME_BASE;
  // Last resort: 100 frames at 25 fps gives 4 s.
  if (stream->nb_frames > 1) return static_cast<double>(stream->nb_frames) / impl_->FrameRateOr(25.0);
  return std::nullopt;
}

bool MediaReader::IsStill() const { return impl_->still; }

ffglhost::Image MediaReader::PictureAt(double seconds, int width, int height) {
  Impl& m = *impl_;
  // Pictures at 0, 0.04 and 0.08 s asked for at 0.05 s: the 0.04 one becomes current and 0.08
  // stays in next for a later call. Once decoding ends, ended stays set and the last picture is
  // returned for every later time.
  while (!m.ended) {
    if (!m.next && !m.DecodeNext()) {
      m.ended = true;
      break;
    }
    // A tiny margin so that rounding of time stamps cannot skip a frame.
    if (m.nextTime > seconds + 1e-6) break;
    m.current = std::move(*m.next);
    m.currentTime = m.nextTime;
    m.next.reset();
  }
  return FitPicture(m.current, width, height);
}

}  // namespace ffglrender
