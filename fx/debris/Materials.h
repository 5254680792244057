// The debris materials: the "Material" option names a row of a constant table
// that says how pieces behave (simulation constants) and how they look (render
// constants). "Collide" scales the row's collision strength and "Ground"
// switches the floor.
#pragma once

#include "fx/gpu/FrameParams.h"

#include <array>

namespace fx {

struct MaterialRow {
  float mG, mTau, mInherit, mPop, mSpin, mFlutA, mFlutW, mStretch, mExpand, mTwinkle, mAdditive, mLife, mSizeMin,
      mSizeMax, mSpawn, mDrip, mQuant, mTurb;
  int mShape;
  float mSizeBy, mRest, mFric, mCollide;
};

// kMaterialRows (fx/gpu/FrameParams.h) counts the "Material" labels that
// name rows. Option indices: 0 "None", 1 "Auto", 2.. the rows in table order.
inline constexpr int kMaterialNone = 0;
inline constexpr int kMaterialAuto = 1;

const std::array<MaterialRow, kMaterialRows>& MaterialTable();

// The table row for a "Material" value: the nearest option index (halves away
// from zero); "Auto" is the effect's own row. Returns -1 for "None" and for a
// value that is not finite. Rows are clamped to the table, so any other value,
// however large or negative, names a real row.
int ResolveMaterialRow(float materialValue, int autoMaterial);

}  // namespace fx
