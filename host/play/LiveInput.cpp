#include "host/play/LiveInput.h"

#include "host/HostError.h"
#include "host/DemoClip.h"
#include "host/MediaReader.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <mutex>

namespace ffglplay {
namespace {

constexpr double kDemoFps = 30.0;
constexpr double kFallbackFps = 25.0;

}  // namespace

LiveInput::LiveInput(const InputChoice& choice) : choice_(choice) {
  if (choice_.camera) {
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    description_ = "camera " + *choice_.camera;
  } else {
    description_ = choice_.file ? *choice_.file : "the demo clip";
  }
  if (choice_.file || choice_.camera) {
    reader_ = Open();
    width_ = reader_->Width();
    height_ = reader_->Height();
  } else {
    width_ = ffglhost::kDemoWidth;
    height_ = ffglhost::kDemoHeight;
  }
  frameWidth_ = width_;
  frameHeight_ = height_;
}

LiveInput::~LiveInput() {
  stop_ = true;
  ready_.Close();
  spare_.Close();
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<ffglhost::MediaReader> LiveInput::Open() const {
  ffglhost::ReaderOptions options;
  if (choice_.camera) {
    options.device = av_find_input_format("video4linux2");
    if (!options.device) throw ffglhost::HostError("this FFmpeg has no V4L2 input, so --camera cannot work");
    return std::make_unique<ffglhost::MediaReader>(*choice_.camera, options);
  }
  return std::make_unique<ffglhost::MediaReader>(*choice_.file, options);
}

void LiveInput::SetFrameSize(int width, int height) {
  // Only before the thread starts: it reads the size without a lock.
  if (thread_.joinable()) return;
  frameWidth_ = width;
  frameHeight_ = height;
  thread_ = std::thread([this] { Run(); });
}

void LiveInput::Run() {
  try {
    Decode();
  } catch (...) {
    error_ = std::current_exception();
    failed_.store(true, std::memory_order_release);
  }
  ready_.Close();
}

bool LiveInput::Deliver(ffglhost::Image& picture, double due, double passStart) {
  Item item{std::move(picture), due, passStart};
  return ready_.Push(std::move(item));
}

int LiveInput::FirstDue(int frame, double fps, double start) const {
  const double late = (clock_.load(std::memory_order_relaxed) - start) * fps;
  return late > frame + 1 ? static_cast<int>(std::floor(late)) : frame;
}

void LiveInput::Decode() {
  auto fresh = [this] {
    std::optional<ffglhost::Image> reused = spare_.TryPop();
    return reused ? std::move(*reused) : ffglhost::Image();
  };
  if (!reader_) {
    // The demo clip repeats by itself; drawn at its own steady rate.
    for (int frame = 0; !stop_; ++frame) {
      frame = FirstDue(frame, kDemoFps, 0.0);
      ffglhost::Image picture = fresh();
      const double seconds = frame / kDemoFps;
      ffglhost::DrawDemoFrame(seconds, frameWidth_, frameHeight_, picture);
      if (!Deliver(picture, seconds)) return;
    }
    return;
  }
  if (choice_.camera) {
    // Live: every picture is due as soon as it arrives, asked for at the
    // camera's own rate.
    const double fps = reader_->FrameRate().value_or(kFallbackFps);
    for (int frame = 0; !stop_; ++frame) {
      ffglhost::Image picture = fresh();
      if (!reader_->PictureAt(frame / fps, frameWidth_, frameHeight_, picture))
        throw ffglhost::HostError("the camera " + *choice_.camera + " stopped sending pictures");
      if (!Deliver(picture, 0.0)) return;
    }
    return;
  }
  if (reader_->IsStill()) {
    ffglhost::Image picture = fresh();
    reader_->PictureAt(0.0, frameWidth_, frameHeight_, picture);
    Deliver(picture, 0.0);
    return;
  }
  // A clip in a loop: each pass starts where the last one ended.
  double passStart = 0.0;
  while (!stop_) {
    const double fps = reader_->FrameRate().value_or(kFallbackFps);
    int frame = 0;
    for (; !stop_; ++frame) {
      frame = FirstDue(frame, fps, passStart);
      ffglhost::Image picture = fresh();
      if (!reader_->PictureAt(frame / fps, frameWidth_, frameHeight_, picture)) break;
      if (!Deliver(picture, passStart + frame / fps, passStart)) return;
    }
    if (frame == 0) throw ffglhost::HostError(*choice_.file + " has no picture to play");
    passStart += reader_->EndSeconds().value_or(frame / fps);
    reader_ = Open();
    restarts_.fetch_add(1, std::memory_order_relaxed);
  }
}

const ffglhost::Image* LiveInput::Newest(double seconds, bool wait) {
  clock_.store(seconds, std::memory_order_relaxed);
  // A camera's pictures are all due at once, so there is no end to wait for.
  wait = wait && !choice_.camera;
  bool changed = false;
  for (;;) {
    // Waiting ends at the first picture due later, or when the thread has
    // closed the queue (a still's one picture delivered, or a failure).
    if (!pending_) pending_ = wait ? ready_.Pop() : ready_.TryPop();
    if (!pending_) break;
    if (pending_->due > seconds) break;
    // The picture shown so far goes back to be filled again.
    spare_.TryPush(std::move(shown_));
    shown_ = std::move(pending_->picture);
    shownPassStart_ = pending_->passStart;
    pending_.reset();
    changed = true;
  }
  if (!changed && failed_.load(std::memory_order_acquire)) {
    // Everything the thread delivered before it failed has been shown.
    std::rethrow_exception(error_);
  }
  return changed ? &shown_ : nullptr;
}

}  // namespace ffglplay
