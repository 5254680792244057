// A video file encoded with FFmpeg's libraries, picked by its container:
//   .mp4  H.264 (libx264), yuv420p, over black, with the index up front
//         (fast start) so players and browsers start at once;
//   .mov  ProRes 4444 with alpha (prores_ks), or QuickTime Animation (qtrle,
//         argb) with alpha, or H.264;
//   .webm VP9 (libvpx-vp9), yuva420p, with alpha.
// Formats without alpha show the picture composited over black; formats
// with alpha keep it (straight alpha, as files hold it). YUV is BT.709,
// limited range; RGB (qtrle) is coded as sRGB. The container and every
// frame header that can carry colour tags say so. An audio track may be
// added before the first picture.
#pragma once

#include "host/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct AVFormatContext;

namespace ffglrender {

struct VideoSettings {
  int width = 0, height = 0;
  double fps = 30.0;
  std::optional<std::string> codec;   // encoder name; default by container
  std::optional<int> crf;             // H.264 and VP9 only
  std::optional<std::string> preset;  // H.264 only: one of x264's presets
  std::optional<std::string> pixFmt;  // default by encoder
  // The depth of the pictures handed to Write (either is taken; this one
  // is prepared for when the file opens).
  ffglhost::SampleDepth pictureDepth = ffglhost::SampleDepth::k8;
  // Written into the container's metadata under these keys.
  std::vector<std::pair<std::string, std::string>> tags{};
};

// What the writer needs of an audio track: add its stream to the file
// before the header, then hand over packets as the video advances.
class AudioFeed {
 public:
  virtual ~AudioFeed() = default;
  virtual void AddStream(AVFormatContext* file) = 0;
  // Writes audio up to `seconds` of output time; `true` at the end, to flush.
  virtual void WriteUntil(AVFormatContext* file, double seconds, bool last) = 0;
};

// The container a name asks for ("mp4", "mov", "webm"), or empty.
std::string VideoContainer(const std::string& path);
// The encoder's pixel format for these settings, for callers that must know
// before opening (a 4:2:0 format needs an even size). Throws
// ffglhost::HostError for an unknown codec or pixel format, or a codec the
// container cannot hold.
std::string VideoPixelFormat(const std::string& container, const VideoSettings& settings);
// True when the pixel format halves chroma horizontally or vertically.
bool NeedsEvenSize(const std::string& pixFmt);
// True when the pixel format holds more than 8 bits a channel.
bool IsDeepPixelFormat(const std::string& pixFmt);

class VideoWriter {
 public:
  // Opens `path` (written as it is; the caller picks a temporary name) in
  // `container`. The size must suit the pixel format. Throws
  // ffglhost::HostError.
  VideoWriter(const std::string& path, const std::string& container, const VideoSettings& settings,
              const std::string& nameForMessages, AudioFeed* audio);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // A premultiplied picture, bottom row first, of the writer's size, at
  // either depth.
  void Write(const ffglhost::Image& picture);
  // Flushes the encoder, writes the rest of the audio and completes the file.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ffglrender
