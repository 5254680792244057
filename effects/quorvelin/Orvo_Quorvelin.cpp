#include "effects/quorvelin/Orvo_Quorvelin.h"

#include "effects/quorvelin/QuorvelinSource.h"

using ffglqs::ParamRange;

Orvo_Quorvelin::Orvo_Quorvelin() {
  AddParam(ParamRange::Create("Lines", 70.0f, {10.0f, 250.0f}));
  AddParam(ParamRange::Create("Height", 0.5f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Line", 0.4f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Hue", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Saturation", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
  // The line table: one row per slot the lines can come from, the slot
  // above the top to two past the last of 250 lines.
  EnablePreColumns(256);
  // Studio 3D on; debris "Auto" uses the Light preset (row 6); the mask
  // starts as the full frame with alpha as its source (preset 2).
  setup(quorvelin::EffectSource(), true, 6, 2);
}

Orvo_Quorvelin::~Orvo_Quorvelin() = default;
