// A sound's analysis over time, as SoundAnalyser finds it hop by hop: the
// level and band levels of each hop, the hits and the beats. Asked for the
// features at a moment, it answers in one of two ways:
//   - looking ahead (a render, which has the whole track): each hit and beat
//     at the moment it happens, the tempo from the beats around the moment;
//   - causally (a live host): only what was heard by then, hits and beats
//     from when they were found, the tempo from the last beats.
// Times are seconds on the track's clock, 0 at its first sample. At()
// allocates nothing.
#pragma once

#include "host/SoundFeatures.h"

#include <cstddef>
#include <vector>

namespace ffglhost {

struct SoundHop {
  float levelDb = -120.0f;
  float low = 0.0f, mid = 0.0f, high = 0.0f;  // 0..1
};

// A hit or a beat: when it happened, and when the analysis knew of it.
struct SoundEvent {
  double at = 0.0;
  double known = 0.0;
};

class SoundTimeline {
 public:
  // Hops of `hopSeconds`; each hop's levels describe the sound
  // `centreDelay` seconds before the hop's end (the middle of the window
  // they were measured over).
  SoundTimeline(double hopSeconds, double centreDelay);

  void AddHop(const SoundHop& hop) { hops_.push_back(hop); }
  void AddOnset(SoundEvent onset) { onsets_.push_back(onset); }
  void AddBeat(SoundEvent beat) { beats_.push_back(beat); }
  // Room for this many seconds, so that adding allocates nothing.
  void Reserve(double seconds);

  std::size_t Hops() const { return hops_.size(); }
  const std::vector<SoundEvent>& Onsets() const { return onsets_; }
  const std::vector<SoundEvent>& Beats() const { return beats_; }
  double Seconds() const { return static_cast<double>(hops_.size()) * hop_; }
  // True when no hop reaches kFloorDb: no sound worth following.
  bool Silent() const;

  SoundFeatures At(double seconds, bool lookAhead) const;
  // The tempo at `seconds` alone (see At).
  float BpmAt(double seconds, bool lookAhead) const;

 private:
  const SoundHop* HopAt(double seconds, bool lookAhead) const;
  float OnsetAt(double seconds, bool lookAhead) const;
  // Beats usable at `seconds`: all when looking ahead, else those known by then.
  std::size_t BeatsKnown(double seconds, bool lookAhead) const;
  float BarPhaseAt(double seconds, float bpm, bool lookAhead) const;
  // Beat i where it really is: on the nearest hit close to it, if any was
  // known by `seconds`.
  double BeatTime(std::size_t i, double seconds, bool lookAhead) const;

  double hop_;
  double centreDelay_;
  std::vector<SoundHop> hops_;
  std::vector<SoundEvent> onsets_, beats_;
};

}  // namespace ffglhost
