// What ffgl-play hears: the playing clip's sound, or a live input through
// one of FFmpeg's devices (--audio-in pulse:default, alsa:hw:0), analysed
// causally on a thread of its own, so that the features at a moment depend
// only on the sound up to it. With --sound the clip's sound is played
// through PulseAudio (or ALSA) in step with the play clock; without a
// device to play on it goes on muted, with a warning. A live input's
// analysis grows by about 5 MB an hour.
#pragma once

#include "host/SoundAnalyser.h"
#include "host/SoundFeatures.h"
#include "host/SoundTimeline.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ffglhost {
class SoundDecoder;
}

namespace ffglplay {

struct SoundChoice {
  std::optional<std::string> clip;    // the clip whose sound is followed
  std::optional<std::string> device;  // "pulse:ADDRESS" or "alsa:ADDRESS"
  bool play = false;                  // --sound
};

// "pulse:default" -> {"pulse", "default"}. Throws ffglhost::UsageError for
// anything but pulse or alsa with an address.
std::pair<std::string, std::string> ParseAudioDevice(const std::string& text);

class LiveSound {
 public:
  // Opens the sound and starts listening. Throws ffglhost::HostError for a
  // device that cannot be opened or sound that cannot be decoded. Prints
  // one line when there is nothing to hear (no clip sound, a demo, a
  // camera), and a warning when --sound has nowhere to play.
  explicit LiveSound(const SoundChoice& choice);
  ~LiveSound();  // stops the threads and waits for them
  LiveSound(const LiveSound&) = delete;
  LiveSound& operator=(const LiveSound&) = delete;

  // The sound's own rate (44100 without sound), for SET_SAMPLERATE.
  int SampleRate() const { return sampleRate_; }
  bool Heard() const { return decoder_ != nullptr; }
  // The features at `clipSeconds` of the clip's clock, heard causally; for
  // a live input, the newest. Rethrows the listening thread's failure.
  ffglhost::SoundFeatures At(double clipSeconds);
  // Where the clip is now, for the sound being played.
  void SetClock(double clipSeconds, bool paused);

 private:
  void Listen();
  void Play();
  bool OpenOutput();

  bool live_ = false;
  bool keep_ = false;  // the clip's samples are kept to be played
  int sampleRate_ = 44100;
  std::unique_ptr<ffglhost::SoundDecoder> decoder_;
  ffglhost::SoundAnalyser analyser_;
  std::mutex mutex_;  // guards timeline_, samples_
  ffglhost::SoundTimeline timeline_;
  std::vector<float> samples_;  // the clip's, when played
  std::atomic<double> clock_{0.0};
  std::atomic<bool> paused_{false}, stop_{false}, failed_{false};
  std::exception_ptr error_;
  struct Output;
  std::unique_ptr<Output> output_;
  std::thread listener_, player_;
};

}  // namespace ffglplay
