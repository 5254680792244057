#include "fx/debris/Materials.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// Columns: mG mTau mInherit mPop mSpin mFlutA mFlutW mStretch mExpand mTwinkle
// mAdditive mLife mSizeMin mSizeMax mSpawn mDrip mQuant mTurb mShape mSizeBy
// mRest mFric mCollide.
constexpr auto kTable = std::to_array<MaterialRow>({
    // Fragment
    {0.03f, 0.3f, 2.0f, 0.13f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f,
     0.0f, 0, 0.3f, 0.25f, 0.4f, 1.0f},
    // Solid
    {4.9f, 2.5f, 1.2f, 0.35f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f, 1.0f, 0.0f, 0.0f,
     0.0f, 1, 1.0f, 0.45f, 0.3f, 1.0f},
    // Leaf Paper
    {4.9f, 0.09f, 1.4f, 0.2f, 1.5f, 0.28f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f,
     0.0f, 2, 0.5f, 0.1f, 0.6f, 1.0f},
    // Water
    {4.9f, 1.5f, 1.3f, 0.45f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f,
     0.0f, 3, -1.0f, 0.05f, 0.25f, 1.0f},
    // Viscous
    {4.9f, 0.9f, 0.9f, 0.15f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f,
     0.0f, 3, -0.5f, 0.0f, 0.9f, 1.0f},
    // Gas Fire
    {-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 0.0f, 0.0f, 0.0f, 2.2f, 0.0f, 0.5f, 2.0f, 0.02f, 0.045f, 1.2f, 0.0f, 0.0f,
     0.25f, 4, 1.0f, 0.0f, 0.05f, 1.0f},
    // Light
    {0.0f, 0.35f, 0.7f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f,
     0.05f, 5, 0.0f, 0.0f, 0.0f, 0.0f},
    // Sparks
    {2.2f, 0.7f, 1.6f, 0.3f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f, 2.0f, 0.0f, 0.0f,
     0.0f, 6, -0.3f, 0.5f, 0.2f, 1.0f},
    // Sand Dust
    {4.9f, 0.22f, 1.1f, 0.15f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f,
     0.02f, 7, 0.0f, 0.2f, 0.5f, 1.0f},
    // Digital
    {3.0f, 0.6f, 1.0f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f, 1.2f, 0.0f, 1.0f,
     0.0f, 8, 0.5f, 0.3f, 0.3f, 1.0f},
});
static_assert(kTable.size() == kMaterialRows, "one row for each material label");

}  // namespace

const std::array<MaterialRow, kMaterialRows>& MaterialTable() { return kTable; }

int ResolveMaterialRow(float materialValue, int autoMaterial) {
  if (!std::isfinite(materialValue)) return -1;
  // Clamped before converting so that huge values cannot overflow the int.
  const float index = std::round(std::clamp(materialValue, -1000.0f, 1000.0f));
  if (index == static_cast<float>(kMaterialNone)) return -1;
  const int row = index == static_cast<float>(kMaterialAuto) ? autoMaterial : static_cast<int>(index) - 2;
  return std::clamp(row, 0, kMaterialRows - 1);
}

}  // namespace fx
