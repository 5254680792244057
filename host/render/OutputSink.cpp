#include "OutputSink.h"

#include "HostError.h"
#include "Mp4Writer.h"
#include "PendingFile.h"
#include "PngFile.h"
#include "SequencePattern.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

namespace {

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

class Mp4Sink final : public OutputSink {
 public:
  Mp4Sink(const std::string& path, int width, int height, double fps) : file_(path) {
    file_.CloseStream();
    writer_ = std::make_unique<Mp4Writer>(file_.TemporaryPath(), width, height, fps, path);
  }
  void Write(const ffglhost::Image& picture, int) override { writer_->Write(picture); }
  void Finish() override {
    writer_->Finish();
    file_.Commit();
  }

 private:
  PendingFile file_;
  std::unique_ptr<Mp4Writer> writer_;
};

class StillSink final : public OutputSink {
 public:
  StillSink(const std::string& path, const StillChoice& choice) : file_(path), choice_(choice) {}
  void Write(const ffglhost::Image& picture, int frame) override {
    if (choice_.frame && *choice_.frame != frame) return;
    kept_ = picture;
    // Premultiplied colour over black is the colour itself, made opaque.
    if (choice_.overBlack)
      for (std::size_t i = 3; i < kept_.pixels.size(); i += 4) kept_.pixels[i] = 255;
  }
  void Finish() override {
    if (kept_.Empty()) throw HostError("no frame was rendered for " + file_.FinalPath());
    WritePng(file_.Stream(), kept_, file_.FinalPath());
    file_.Commit();
  }

 private:
  PendingFile file_;
  StillChoice choice_;
  ffglhost::Image kept_;
};

class SequenceSink final : public OutputSink {
 public:
  explicit SequenceSink(SequencePattern pattern) : pattern_(std::move(pattern)) {
    // Made and dropped at once: proves the folder is writable before rendering.
    PendingFile probe(pattern_.Name(1));
  }
  void Write(const ffglhost::Image& picture, int frame) override {
    PendingFile file(pattern_.Name(frame + 1));
    WritePng(file.Stream(), picture, file.FinalPath());
    file.Commit();
  }
  void Finish() override {}

 private:
  SequencePattern pattern_;
};

}  // namespace

bool IsStillOutput(const std::string& path) {
  return Extension(path) == ".png" && !SequencePattern::Parse(path).has_value();
}

std::unique_ptr<OutputSink> OpenOutput(const std::string& path, int width, int height, double fps,
                                       const StillChoice& still) {
  const std::string extension = Extension(path);
  std::optional<SequencePattern> pattern = SequencePattern::Parse(path);
  if (extension == ".png") {
    if (pattern) return std::make_unique<SequenceSink>(std::move(*pattern));
    return std::make_unique<StillSink>(path, still);
  }
  if (extension == ".mp4") {
    if (pattern) throw HostError("a numbered output (" + path + ") must be a .png sequence");
    return std::make_unique<Mp4Sink>(path, width, height, fps);
  }
  throw HostError("cannot write " + path + ": the output must end in .mp4 or .png (or be a pattern such as frames/%05d.png)");
}

}  // namespace ffglrender
