#include "host/MediaReader.h"

#include "host/FFmpegUtil.h"
#include "host/FitPicture.h"
#include "host/HostError.h"
#include "host/PictureConverter.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>

namespace ffglhost {
namespace {

constexpr double kSequenceFps = 25.0;

// Clockwise quarter turns that show the stream upright, as its display
// matrix says; 0 without one.
int QuarterTurns(const AVStream& stream) {
  std::size_t size = 0;
  const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!matrix || size < 9 * sizeof(std::int32_t)) return 0;
  std::int32_t values[9];
  std::memcpy(values, matrix, sizeof values);
  const double counterclockwise = av_display_rotation_get(values);
  if (!std::isfinite(counterclockwise)) return 0;
  return static_cast<int>(((std::lround(-counterclockwise / 90.0) % 4) + 4) % 4);
}

}  // namespace

struct MediaReader::Impl {
  std::string path;
  InputFormatPtr format;
  int streamIndex = -1;
  CodecContextPtr codec;
  FramePtr frame{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  PictureConverter converter;
  PictureFitter fitter;
  Image current;     // the newest picture at its own size
  double currentTime = 0.0;    // seconds from the start
  double currentLength = 0.0;  // how long it shows when nothing follows
  Image next;        // decoded, not yet shown, when hasNext; kept for reuse otherwise
  bool hasNext = false;
  double nextTime = 0.0, nextLength = 0.0;
  bool decoderEnded = false;
  bool still = false, sequence = false;
  int decoded = 0;
  int used = 0, skipped = 0;
  bool hasCurrent = false, currentCounted = false;
  PictureHook hook;
  bool currentHooked = false;
  std::optional<double> end;
  mutable std::int64_t origin = AV_NOPTS_VALUE;

  [[noreturn]] void Fail(const std::string& what) const { throw HostError("cannot read " + path + ": " + what); }

  AVStream* Stream() const { return format->streams[streamIndex]; }

  double Seconds(const AVFrame& f) const {
    const std::int64_t pts = f.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return decoded / FrameRateOr(kSequenceFps);
    // Time runs from the first picture, which the stream's start time does
    // not always mark (an audio lead, an edit list).
    if (origin == AV_NOPTS_VALUE) origin = pts;
    return static_cast<double>(pts - origin) * av_q2d(Stream()->time_base);
  }

  double Length(const AVFrame& f) const {
    if (f.pkt_duration > 0) return static_cast<double>(f.pkt_duration) * av_q2d(Stream()->time_base);
    return 1.0 / FrameRateOr(kSequenceFps);
  }

  double FrameRateOr(double fallback) const {
    const AVRational rate = Stream()->avg_frame_rate.num ? Stream()->avg_frame_rate : Stream()->r_frame_rate;
    const double fps = rate.den ? av_q2d(rate) : 0.0;
    return fps > 0.0 && fps < 1000.0 ? fps : fallback;
  }

  // Decodes the next picture into `next`; false at the end of the input.
  // Damaged packets are skipped: FFmpeg says why in its log.
  bool DecodeNext() {
    if (decoderEnded) return false;
    for (;;) {
      const int received = avcodec_receive_frame(codec.get(), frame.get());
      if (received == 0) {
        converter.Convert(*frame, next);
        hasNext = true;
        nextTime = Seconds(*frame);
        nextLength = Length(*frame);
        ++decoded;
        return true;
      }
      if (received == AVERROR_EOF) {
        decoderEnded = true;
        return false;
      }
      if (received != AVERROR(EAGAIN)) {
        av_log(nullptr, AV_LOG_ERROR, "%s: decoding failed (%s)\n", path.c_str(), FFmpegError(received).c_str());
        if (received == AVERROR(ENOMEM)) Fail("out of memory");
        continue;
      }
      const int read = av_read_frame(format.get(), packet.get());
      if (read < 0) {
        if (read != AVERROR_EOF) av_log(nullptr, AV_LOG_ERROR, "%s: reading stopped (%s)\n", path.c_str(), FFmpegError(read).c_str());
        avcodec_send_packet(codec.get(), nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet->stream_index == streamIndex) {
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
          av_log(nullptr, AV_LOG_ERROR, "%s: a damaged packet was skipped (%s)\n", path.c_str(), FFmpegError(sent).c_str());
      }
      av_packet_unref(packet.get());
    }
  }

  void Promote() {
    if (hasCurrent && !currentCounted && used > 0) ++skipped;
    hasCurrent = true;
    std::swap(current, next);  // the old picture's memory takes the next decode
    currentTime = nextTime;
    currentLength = nextLength;
    hasNext = false;
    currentCounted = false;
    currentHooked = false;
  }

  void FitCurrent(int width, int height, Image& out, SampleDepth depth) {
    if (hook && !currentHooked) {
      hook(current, currentTime);
      currentHooked = true;
    }
    fitter.Fit(current, width, height, out, depth);
  }

  void Open(const ReaderOptions& options) {
    sequence = !options.device && path.find('%') != std::string::npos;
    std::error_code error;
    if (!options.device && !sequence && !std::filesystem::exists(path, error))
      throw HostError("input file " + path + " does not exist");
    if (!options.device && !sequence && std::filesystem::is_directory(path, error))
      throw HostError("input " + path + " is a folder, not a file");
    AVDictionary* demuxerOptions = nullptr;
    if (sequence) {
      const AVRational rate = av_d2q(options.sequenceFps.value_or(kSequenceFps), 100000);
      av_dict_set(&demuxerOptions, "framerate", (std::to_string(rate.num) + "/" + std::to_string(rate.den)).c_str(), 0);
    }
    AVFormatContext* opened = nullptr;
    int code = avformat_open_input(&opened, path.c_str(), options.device, &demuxerOptions);
    av_dict_free(&demuxerOptions);
    if (code < 0 && options.device) Fail("the device cannot be opened (" + FFmpegError(code) + ")");
    if (code < 0) Fail(sequence ? "no numbered files match it (" + FFmpegError(code) + ")" : "not a video or image FFmpeg knows (" + FFmpegError(code) + ")");
    format.reset(opened);
    code = avformat_find_stream_info(format.get(), nullptr);
    if (code < 0) Fail("not a video or image FFmpeg knows (" + FFmpegError(code) + ")");
    const AVCodec* decoder = nullptr;
    streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) Fail("it holds no video or image");
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (static_cast<int>(i) != streamIndex) format->streams[i]->discard = AVDISCARD_ALL;
    codec.reset(avcodec_alloc_context3(decoder));
    if (avcodec_parameters_to_context(codec.get(), Stream()->codecpar) < 0) Fail("unreadable stream parameters");
    codec->thread_count = 2;
    if ((code = avcodec_open2(codec.get(), decoder, nullptr)) < 0) Fail("no decoder (" + FFmpegError(code) + ")");
    converter.SetQuarterTurns(QuarterTurns(*Stream()));
    if (!DecodeNext()) Fail("it holds no decodable picture");
    Promote();
    // One picture and no second: an image, shown for as long as asked.
    still = !sequence && !DecodeNext();
  }
};

MediaReader::MediaReader(const std::string& path, const ReaderOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  CollectFFmpegLog();
  impl_->Open(options);
}

MediaReader::~MediaReader() = default;

int MediaReader::Width() const { return impl_->current.width; }
int MediaReader::Height() const { return impl_->current.height; }

std::optional<double> MediaReader::FrameRate() const {
  if (IsStill()) return std::nullopt;
  // FFmpeg's guess: the rate every picture's time fits, unless that looks
  // like a time base rather than a rate.
  const AVRational guessed = av_guess_frame_rate(impl_->format.get(), impl_->Stream(), nullptr);
  double fps = guessed.num > 0 && guessed.den > 0 ? av_q2d(guessed) : 0.0;
  if (!(fps > 0.0 && fps < 1000.0)) fps = impl_->FrameRateOr(0.0);
  return fps > 0.0 ? std::optional<double>(fps) : std::nullopt;
}

bool MediaReader::IsVariableRate() const {
  const AVRational average = impl_->Stream()->avg_frame_rate;
  const std::optional<double> fps = FrameRate();
  return fps && !IsSequence() && average.num > 0 && average.den > 0 && std::abs(av_q2d(average) - *fps) > 0.01 * *fps;
}

std::optional<double> MediaReader::Duration() const {
  if (IsStill()) return std::nullopt;
  const AVStream* stream = impl_->Stream();
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  if (impl_->format->duration != AV_NOPTS_VALUE && impl_->format->duration > 0)
    return static_cast<double>(impl_->format->duration) / AV_TIME_BASE;
  if (stream->nb_frames > 1) return static_cast<double>(stream->nb_frames) / impl_->FrameRateOr(kSequenceFps);
  return std::nullopt;
}

bool MediaReader::IsStill() const { return impl_->still; }
bool MediaReader::IsSequence() const { return impl_->sequence; }
int MediaReader::PicturesUsed() const { return impl_->used; }
int MediaReader::PicturesSkipped() const { return impl_->skipped; }
std::optional<double> MediaReader::EndSeconds() const { return impl_->end; }

double MediaReader::FirstPictureSeconds() const {
  return impl_->origin == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(impl_->origin) * av_q2d(impl_->Stream()->time_base);
}

bool MediaReader::IsDeep() const { return impl_->current.Deep(); }

bool MediaReader::HasAlpha() const {
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(impl_->codec->pix_fmt);
  return format && (format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

void MediaReader::SetPictureHook(PictureHook hook) {
  impl_->hook = std::move(hook);
  impl_->currentHooked = false;
}

std::optional<Image> MediaReader::PictureAt(double seconds, int width, int height) {
  Image picture;
  if (!PictureAt(seconds, width, height, picture)) return std::nullopt;
  return picture;
}

bool MediaReader::PictureAt(double seconds, int width, int height, Image& out, SampleDepth depth) {
  Impl& m = *impl_;
  if (!m.still) {
    for (;;) {
      if (!m.hasNext && !m.DecodeNext()) {
        m.end = m.currentTime + m.currentLength;
        if (seconds + 0.1 * m.currentLength >= *m.end) return false;
        break;
      }
      // A margin of a tenth of a frame, so that time stamps rounded to the
      // millisecond (as Matroska stores them) cannot skip or repeat a frame.
      if (m.nextTime > seconds + 0.1 * m.nextLength) break;
      m.Promote();
    }
  }
  if (!m.currentCounted) {
    ++m.used;
    m.currentCounted = true;
  }
  m.FitCurrent(width, height, out, depth);
  return true;
}

void MediaReader::HeldPicture(int width, int height, Image& out, SampleDepth depth) {
  Impl& m = *impl_;
  if (m.hasCurrent) m.FitCurrent(width, height, out, depth);
}

}  // namespace ffglhost
