/*
 * Maps feature names to SoundFeature values and back, reads a feature's value out of
 * SoundFeatures, and turns dB into a 0..1 level.
 */
#include "host/SoundFeatures.h"

#include <algorithm>

namespace ffglhost {

std::optional<SoundFeature> FindSoundFeature(std::string_view name) {
  for (std::size_t i = 0; i < kSoundFeatureNames.size(); ++i)
    if (kSoundFeatureNames[i] == name) return static_cast<SoundFeature>(i);
  return std::nullopt;
}

std::string_view SoundFeatureName(SoundFeature feature) { return kSoundFeatureNames[static_cast<std::size_t>(feature)]; }

float FeatureValue(const SoundFeatures& f, SoundFeature feature) {
  switch (feature) {
    case SoundFeature::Level: return f.level;
    case SoundFeature::Low: return f.low;
    case SoundFeature::Mid: return f.mid;
    case SoundFeature::High: return f.high;
    case SoundFeature::Onset: return f.onset;
    case SoundFeature::Bar: return f.barPhase;
  }
  // Reached only for a value outside the enum's named cases.
  return 0.0f;
}

// (db + 60) / 60, clamped: -30 dB gives 0.5, and -90 dB gives 0.
float LevelFromDb(float db) { return std::clamp((db - kFloorDb) / -kFloorDb, 0.0f, 1.0f); }

}  // namespace ffglhost
