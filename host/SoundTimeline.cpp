/*
 * Answers feature queries from hop levels, onsets and beats, and its binary searches rely on
 * events being added in order of both their times. At takes the level and bands from one hop, the
 * onset pulse from the last hit begun, the tempo from up to kTempoBeats beats, and the bar phase
 * from the beats around the moment. lookAhead chooses between when events happened and when they
 * were known. BeatTime moves each beat onto a nearby hit before tempo or phase use it.
 */
#include "host/SoundTimeline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ffglhost {
namespace {

// Beats the tempo is measured over, and the fewest that give one.
constexpr std::size_t kTempoBeats = 12;
// The tracker places beats on its own grid of hops; a hit this near a beat
// marks where the beat really is.
constexpr double kSnapSeconds = 0.06;
constexpr std::size_t kFewestBeats = 4;
constexpr float kSlowestBpm = 30.0f, kFastestBpm = 300.0f;
constexpr double kOnsetHalfLife = 0.1;

// Seconds per beat from beat times `at[0..count)`: the slope of a line
// through beat time against beat number, a missed beat counting as a gap
// of two.
double BeatPeriod(const double* at, std::size_t count) {
  std::array<double, kTempoBeats - 1> intervals{};
  // BpmAt passes 4 to 12 beats, so there are 3 to 11 intervals, and their median stands for one
  // beat.
  const std::size_t n = count - 1;
  for (std::size_t i = 0; i < n; ++i) intervals[i] = at[i + 1] - at[i];
  std::array<double, kTempoBeats - 1> sorted = intervals;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2), sorted.begin() + static_cast<std::ptrdiff_t>(n));
  const double median = sorted[n / 2];
  if (median <= 0.0) return 0.0;
  std::array<double, kTempoBeats> numbers{};
  // A beat's number advances by its interval over the median, rounded and at least 1. So beats at
  // 0, 0.5, 1.5 and 2.0 s get 0, 1, 3 and 4, and the least-squares slope is 0.5 s, or 120 bpm.
  for (std::size_t i = 0; i < n; ++i) numbers[i + 1] = numbers[i] + std::max(1.0, std::round(intervals[i] / median));
  double meanX = 0.0, meanY = 0.0;
  for (std::size_t i = 0; i < count; ++i) meanX += numbers[i], meanY += at[i];
  meanX /= static_cast<double>(count), meanY /= static_cast<double>(count);
  double xy = 0.0, xx = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    xy += (numbers[i] - meanX) * (at[i] - meanY);
    xx += (numbers[i] - meanX) * (numbers[i] - meanX);
  }
  return xx > 0.0 ? xy / xx : 0.0;
}

}  // namespace

SoundTimeline::SoundTimeline(double hopSeconds, double centreDelay) : hop_(hopSeconds), centreDelay_(centreDelay) {}

void SoundTimeline::Reserve(double seconds) {
  const auto hops = static_cast<std::size_t>(std::max(0.0, seconds) / hop_) + 2;
  hops_.reserve(hops);
  // Generous: a hit every 50 ms, a beat at the fastest tempo.
  onsets_.reserve(static_cast<std::size_t>(seconds * 20.0) + 8);
  beats_.reserve(static_cast<std::size_t>(seconds * kFastestBpm / 60.0) + 8);
}

bool SoundTimeline::Silent() const {
  return std::none_of(hops_.begin(), hops_.end(), [](const SoundHop& h) { return h.levelDb > kFloorDb; });
}

const SoundHop* SoundTimeline::HopAt(double seconds, bool lookAhead) const {
  // Causally this is the last hop finished by then: with 20 ms hops, 0.05 s gives hop 1, which
  // ended at 0.04 s, and the 1e-9 keeps an exact boundary from flooring down. Looking ahead it is
  // the hop whose window centre is nearest: with a 40 ms delay, 0.1 s gives hop 6, which ends at
  // 0.14 s.
  const double hops = lookAhead ? std::round((seconds + centreDelay_) / hop_) - 1.0 : std::floor(seconds / hop_ + 1e-9) - 1.0;
  // Before the first hop or past the last there is none, and At keeps the silent defaults.
  if (hops < 0.0 || hops >= static_cast<double>(hops_.size())) return nullptr;
  return &hops_[static_cast<std::size_t>(hops)];
}

float SoundTimeline::OnsetAt(double seconds, bool lookAhead) const {
  const auto start = [lookAhead](const SoundEvent& e) { return lookAhead ? e.at : e.known; };
  // The last hit begun by now (onsets come in order of both times).
  const auto after = std::upper_bound(onsets_.begin(), onsets_.end(), seconds + 1e-9,
                                      [&](double t, const SoundEvent& e) { return t < start(e); });
  if (after == onsets_.begin()) return 0.0f;
  const double since = seconds - start(*(after - 1));
  // The pulse halves every kOnsetHalfLife, so 0.2 s after a hit gives 0.25.
  return static_cast<float>(std::exp2(-std::max(0.0, since) / kOnsetHalfLife));
}

std::size_t SoundTimeline::BeatsKnown(double seconds, bool lookAhead) const {
  if (lookAhead) return beats_.size();
  return static_cast<std::size_t>(std::upper_bound(beats_.begin(), beats_.end(), seconds + 1e-9,
                                                   [](double t, const SoundEvent& e) { return t < e.known; }) -
                                  beats_.begin());
}

float SoundTimeline::BpmAt(double seconds, bool lookAhead) const {
  const std::size_t known = BeatsKnown(seconds, lookAhead);
  if (known < kFewestBeats) return kDefaultBpm;
  std::size_t first = 0;
  if (lookAhead) {
    // The beats around the moment, half before it.
    const auto next = std::upper_bound(beats_.begin(), beats_.end(), seconds,
                                       [](double t, const SoundEvent& e) { return t < e.at; }) - beats_.begin();
    const std::size_t centre = static_cast<std::size_t>(next);
    // The window is centred on the first beat after the moment. It is held back near the end so it
    // still spans kTempoBeats beats, and with fewer beats it takes them all.
    first = centre > kTempoBeats / 2 ? centre - kTempoBeats / 2 : 0;
    first = std::min(first, known - std::min(known, kTempoBeats));
  } else {
    first = known - std::min(known, kTempoBeats);
  }
  const std::size_t last = std::min(known, first + kTempoBeats);
  std::array<double, kTempoBeats> at{};
  for (std::size_t i = first; i < last; ++i) at[i - first] = BeatTime(i, seconds, lookAhead);
  const double period = BeatPeriod(at.data(), last - first);
  if (period <= 0.0) return kDefaultBpm;
  const auto bpm = static_cast<float>(60.0 / period);
  // A tempo outside 30..300 bpm is replaced by the default.
  return bpm >= kSlowestBpm && bpm <= kFastestBpm ? bpm : kDefaultBpm;
}

double SoundTimeline::BeatTime(std::size_t i, double seconds, bool lookAhead) const {
  const double beat = beats_[i].at;
  const auto near = std::lower_bound(onsets_.begin(), onsets_.end(), beat - kSnapSeconds,
                                     [](const SoundEvent& e, double t) { return e.at < t; });
  double best = beat, distance = kSnapSeconds;
  for (auto o = near; o != onsets_.end() && o->at <= beat + kSnapSeconds; ++o)
    if ((lookAhead || o->known <= seconds + 1e-9) && std::abs(o->at - beat) <= distance) {
      best = o->at;
      distance = std::abs(o->at - beat);
    }
  return best;
}

float SoundTimeline::BarPhaseAt(double seconds, float bpm, bool lookAhead) const {
  const std::size_t known = BeatsKnown(seconds, lookAhead);
  const double perBeat = 60.0 / bpm;
  double position = seconds / perBeat;  // no beats: a steady clock from 0
  if (known > 0) {
    const auto next = std::upper_bound(beats_.begin(), beats_.begin() + static_cast<std::ptrdiff_t>(known), seconds,
                                       [](double t, const SoundEvent& e) { return t < e.at; });
    const auto k = next - beats_.begin() - 1;
    if (k < 0) {
      // Before the first usable beat the position is negative, counting back from that beat, and
      // the phase wraps below.
      position = -(BeatTime(0, seconds, lookAhead) - seconds) / perBeat;
    } else {
      const auto i = static_cast<std::size_t>(k);
      const double beat = BeatTime(i, seconds, lookAhead);
      const double since = seconds - beat;
      // After the last known beat, the next one is taken to be one beat at bpm later. At 120 bpm,
      // with beat 5 at 2.6 s and beat 6 at 3.1 s, 2.85 s gives position 5.5 and phase 0.375.
      const double span = i + 1 < known ? BeatTime(i + 1, seconds, lookAhead) - beat : perBeat;
      position = static_cast<double>(k) + since / span;
    }
  }
  double phase = std::fmod(position / kBeatsPerBar, 1.0);
  if (phase < 0.0) phase += 1.0;
  return static_cast<float>(phase);
}

SoundFeatures SoundTimeline::At(double seconds, bool lookAhead) const {
  SoundFeatures f;
  if (const SoundHop* hop = HopAt(seconds, lookAhead)) {
    f.levelDb = hop->levelDb;
    f.level = LevelFromDb(hop->levelDb);
    f.low = hop->low, f.mid = hop->mid, f.high = hop->high;
  }
  f.onset = OnsetAt(seconds, lookAhead);
  // The tempo comes first because BarPhaseAt needs it.
  f.bpm = BpmAt(seconds, lookAhead);
  f.barPhase = BarPhaseAt(seconds, f.bpm, lookAhead);
  return f;
}

}  // namespace ffglhost
