// What the host hears in the sound at one frame: loudness, three bands, a
// pulse on each hit, and the tempo and place in the bar it sends every
// plugin. Every value but the tempo and levelDb lies in 0..1; a host
// without sound (or with silence) keeps the defaults below: 120 bpm and 0.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ffglhost {

inline constexpr float kDefaultBpm = 120.0f;
inline constexpr int kBeatsPerBar = 4;
// The quietest level that counts: -60 dBFS reads 0, full scale reads 1.
inline constexpr float kFloorDb = -60.0f;

struct SoundFeatures {
  float levelDb = -120.0f;  // RMS in dB of full scale
  float level = 0.0f;       // the same mapped from kFloorDb..0 dB onto 0..1
  float low = 0.0f;         // up to 250 Hz
  float mid = 0.0f;         // 250 Hz to 4 kHz
  float high = 0.0f;        // above 4 kHz
  float onset = 0.0f;       // 1 on a hit, halving every 0.1 s after it
  float bpm = kDefaultBpm;
  float barPhase = 0.0f;    // 0 at the downbeat, 4 beats a bar
};

// What a link can follow.
enum class SoundFeature { Level, Low, Mid, High, Onset, Bar };
inline constexpr std::array<std::string_view, 6> kSoundFeatureNames = {"level", "low", "mid", "high", "onset", "bar"};

// By name (exact, lower case); none for an unknown one.
std::optional<SoundFeature> FindSoundFeature(std::string_view name);
std::string_view SoundFeatureName(SoundFeature feature);
// The feature's 0..1 value.
float FeatureValue(const SoundFeatures& features, SoundFeature feature);
// kFloorDb..0 dB onto 0..1, clamped.
float LevelFromDb(float db);

}  // namespace ffglhost
