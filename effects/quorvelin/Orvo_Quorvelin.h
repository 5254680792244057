// The Quorvelin look: the frame cut into thin horizontal lines, each lifted by
// the brightness of the picture at its height, coloured by hue and
// saturation and blended with the input.
#pragma once

#include "fx/core/FXBase.h"

class Orvo_Quorvelin final : public FXBase {
 public:
  Orvo_Quorvelin();
  ~Orvo_Quorvelin() override;
};
