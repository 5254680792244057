// Where rendered frames go, chosen by the output name: a video (.mp4, .mov,
// .webm), one .png still, or a numbered .png sequence. Every file is written
// under a temporary name and renamed only when complete.
#pragma once

#include "host/Image.h"
#include "host/render/VideoWriter.h"

#include <memory>
#include <optional>
#include <string>

namespace ffglrender {

class OutputGuard;

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Frames arrive in order, numbered from 0.
  virtual void Write(const ffglhost::Image& picture, int frame) = 0;
  // Completes the output under its final name.
  virtual void Finish() = 0;
};

struct StillChoice {
  std::optional<int> frame;  // the frame a .png still keeps (default: the last)
  bool overBlack = false;    // opaque, as the video shows it, instead of keeping alpha
};

// Checks the name and makes the output (which creates its folder and a
// temporary file, so an unwritable path fails at once). `guard` is asked
// about each file of a sequence as it is written; `audio` (may be null) is
// added to a video. Throws ffglhost::HostError.
std::unique_ptr<OutputSink> OpenOutput(const std::string& path, const VideoSettings& video, const OutputGuard& guard,
                                       AudioFeed* audio = nullptr, const StillChoice& still = {});

// True for a name that makes one .png still.
bool IsStillOutput(const std::string& path);
// True for a numbered .png sequence.
bool IsSequenceOutput(const std::string& path);

}  // namespace ffglrender
