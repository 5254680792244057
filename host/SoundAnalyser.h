// Listens to mono sound as it comes, hop by hop, with aubio: the level and
// three band levels from its phase vocoder's spectrum, hits from its onset
// detector, beats from its beat tracker. Everything found goes into a
// SoundTimeline. Causal: a hop's results depend on nothing after it.
#pragma once

#include "host/SoundTimeline.h"

#include <cstddef>
#include <memory>

namespace ffglhost {

// The rate every sound is brought to before it is analysed.
inline constexpr int kAnalysisRate = 44100;

class SoundAnalyser {
 public:
  // Throws HostError when aubio cannot set up (out of memory).
  SoundAnalyser();
  ~SoundAnalyser();
  SoundAnalyser(const SoundAnalyser&) = delete;
  SoundAnalyser& operator=(const SoundAnalyser&) = delete;

  // An empty timeline with this analysis's hop and window.
  static SoundTimeline MakeTimeline();
  // Analyses `count` samples at kAnalysisRate (following the ones before)
  // into `timeline`, whole hops at a time; the rest waits for more.
  void Feed(const float* samples, std::size_t count, SoundTimeline& timeline);

 private:
  void AnalyseHop(SoundTimeline& timeline);
  struct Impl;
  std::unique_ptr<Impl> m_;
};

}  // namespace ffglhost
