// The pictures of the live window, decoded on a thread of their own so that
// the window never waits for FFmpeg: a file played in a loop (reopened at its
// end, its sound ignored), a V4L2 camera, or the demo clip. Each picture is
// due at a moment of the play clock; the window takes the newest one due.
// Pictures circulate between the two threads, so none is made once the
// first few are in use.
#pragma once

#include "host/Image.h"
#include "host/BoundedQueue.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ffglhost {
class MediaReader;
}

namespace ffglplay {

struct InputChoice {
  std::optional<std::string> file;    // none: the demo clip (or the camera)
  std::optional<std::string> camera;  // a V4L2 device path
};

class LiveInput {
 public:
  // Opens the input and decodes its first picture on this thread, so that
  // its size is known and a file that cannot be read or a busy camera is
  // reported at once (ffglhost::HostError, one line); then starts decoding.
  explicit LiveInput(const InputChoice& choice);
  ~LiveInput();  // stops the thread and waits for it
  LiveInput(const LiveInput&) = delete;
  LiveInput& operator=(const LiveInput&) = delete;

  // The input's own picture size (640x360 for the demo clip).
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::string Description() const { return description_; }
  // How many times a clip has started again from its beginning.
  int Restarts() const { return restarts_.load(std::memory_order_relaxed); }

  // Pictures are fitted into this size from now on; call before Newest.
  void SetFrameSize(int width, int height);

  // Where the picture shown last stands on the clip's own clock, at
  // `seconds` of the play clock (the play clock less the loops before).
  double ClipSeconds(double seconds) const { return seconds - shownPassStart_; }

  // The newest picture due at `seconds` of the play clock, or null when no
  // new one is due. The picture stays valid until the next call. Rethrows
  // the decoding thread's failure. With `wait`, a file or the demo clip
  // first decodes every picture due by then (a camera never waits), so the
  // picture depends on the clock alone.
  const ffglhost::Image* Newest(double seconds, bool wait = false);

 private:
  struct Item {
    ffglhost::Image picture;
    double due = 0.0;
    double passStart = 0.0;  // the play clock where this pass round the clip began
  };
  void Run();
  void Decode();
  // The first frame at `fps` from `frame` on that is not yet late, with
  // frame 0 at `start` on the play clock.
  int FirstDue(int frame, double fps, double start) const;
  std::unique_ptr<ffglhost::MediaReader> Open() const;
  bool Deliver(ffglhost::Image& picture, double due, double passStart = 0.0);

  InputChoice choice_;
  std::string description_;
  int width_ = 0, height_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
  std::unique_ptr<ffglhost::MediaReader> reader_;  // handed to the thread
  ffglhost::BoundedQueue<Item> ready_{3};
  ffglhost::BoundedQueue<ffglhost::Image> spare_{6};
  std::optional<Item> pending_;
  ffglhost::Image shown_;
  double shownPassStart_ = 0.0;
  std::atomic<bool> stop_{false};
  std::exception_ptr error_;       // the thread's failure, written before failed_
  std::atomic<bool> failed_{false};
  std::atomic<int> restarts_{0};
  // The play clock as the window last asked: pictures already late are not
  // decoded, so a window drawing slower than the input keeps up with time.
  std::atomic<double> clock_{0.0};
  std::thread thread_;
};

}  // namespace ffglplay
