/*
 * Writes rendered pictures in the form the output path asks for, wrapping each form in an
 * OutputSink: a video file, one PNG still, or a numbered PNG sequence. OpenOutput picks the form
 * from the lower-cased extension and from whether the path parses as a sequence pattern. Each sink
 * receives Write calls, each with a picture and its frame number, then Finish. Video and still
 * output go through a PendingFile committed in Finish, while each sequence file is checked by the
 * guard and committed as it is written.
 */
#include "host/render/OutputSink.h"

#include "host/HostError.h"
#include "host/render/OutputGuard.h"
#include "host/PendingFile.h"
#include "host/PngFile.h"
#include "host/render/SequencePattern.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

namespace {

// Lower-cases the extension so ".PNG" and ".Mp4" match; a path without an extension gives an empty
// string.
std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

class VideoSink final : public OutputSink {
 public:
  VideoSink(const std::string& path, const std::string& container, const VideoSettings& video, AudioFeed* audio)
      : file_(path) {
    // The writer opens the temporary path itself, so the PendingFile's own stream is closed first.
    // Commit runs only after the writer has finished.
    file_.CloseStream();
    writer_ = std::make_unique<VideoWriter>(file_.TemporaryPath(), container, video, path, audio);
  }
  void Write(const ffglhost::Image& picture, int) override { writer_->Write(picture); }
  void Finish() override {
    writer_->Finish();
    file_.Commit();
  }

 private:
  ffglhost::PendingFile file_;
  std::unique_ptr<VideoWriter> writer_;
};

class StillSink final : public OutputSink {
 public:
  StillSink(const std::string& path, const StillChoice& choice) : file_(path), choice_(choice) {}
  // With choice_.frame set, later frames are ignored, so kept_ ends as that frame or the last one
  // before it; without it, the last frame written wins.
  void Write(const ffglhost::Image& picture, int frame) override {
    // The chosen frame, or the last before it when the render ends sooner.
    if (choice_.frame && frame > *choice_.frame) return;
    kept_ = picture;
    // Premultiplied colour over black is the colour itself, made opaque.
    if (!choice_.overBlack) return;
    // Alpha is the fourth sample of each pixel, and sample is its width in bytes. With 8 bytes per
    // pixel, sample is 2 and bytes 6 and 7 of each pixel are set, giving full opacity at any
    // sample width.
    const std::size_t pixel = kept_.BytesPerPixel(), sample = pixel / 4;
    for (std::size_t alpha = 3 * sample; alpha < kept_.pixels.size(); alpha += pixel)
      std::memset(kept_.pixels.data() + alpha, 0xFF, sample);
  }
  void Finish() override {
    // Nothing kept means no Write came, or only frames after the chosen one. That is an error, and
    // nothing is committed.
    if (kept_.Empty()) throw HostError("no frame was rendered for " + file_.FinalPath());
    ffglhost::WritePng(file_.Stream(), kept_, file_.FinalPath());
    file_.Commit();
  }

 private:
  ffglhost::PendingFile file_;
  StillChoice choice_;
  ffglhost::Image kept_;
};

class SequenceSink final : public OutputSink {
 public:
  SequenceSink(SequencePattern pattern, const OutputGuard& guard) : pattern_(std::move(pattern)), guard_(guard) {
    // Made and dropped at once: proves the folder is writable before rendering.
    ffglhost::PendingFile probe(pattern_.Name(1));
  }
  void Write(const ffglhost::Image& picture, int frame) override {
    // Frames count from 0 and files from 1, so frame 0 becomes pattern_.Name(1). Each name is
    // checked by the guard before it is opened.
    const std::string name = pattern_.Name(frame + 1);
    guard_.ClaimLate(name);
    ffglhost::PendingFile file(name);
    ffglhost::WritePng(file.Stream(), picture, file.FinalPath());
    file.Commit();
  }
  void Finish() override {}

 private:
  SequencePattern pattern_;
  const OutputGuard& guard_;
};

}  // namespace

// A HostError from SequencePattern::Parse passes on to the caller here and in IsSequenceOutput.
bool IsStillOutput(const std::string& path) {
  return Extension(path) == ".png" && !SequencePattern::Parse(path).has_value();
}

bool IsSequenceOutput(const std::string& path) {
  return Extension(path) == ".png" && SequencePattern::Parse(path).has_value();
}

std::unique_ptr<OutputSink> OpenOutput(const std::string& path, const VideoSettings& video, const OutputGuard& guard,
                                       AudioFeed* audio, const StillChoice& still) {
  const std::string extension = Extension(path);
  std::optional<SequencePattern> pattern = SequencePattern::Parse(path);
  // A .png is a sequence when it parses as a pattern, otherwise a still. Other extensions go by
  // VideoContainer, where an empty name means the extension is not a video format, and a pattern
  // with a video extension is refused.
  if (extension == ".png") {
    if (pattern) return std::make_unique<SequenceSink>(std::move(*pattern), guard);
    return std::make_unique<StillSink>(path, still);
  }
  if (const std::string container = VideoContainer(path); !container.empty()) {
    if (pattern) throw HostError("a numbered output (" + path + ") must be a .png sequence");
    return std::make_unique<VideoSink>(path, container, video, audio);
  }
  throw HostError("cannot write " + path +
                  ": the output must end in .mp4, .mov, .webm or .png (or be a pattern such as frames/%05d.png)");
}

}  // namespace ffglrender
