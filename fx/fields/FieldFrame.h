// What the analysis passes of one frame share about the grid and the input.
#pragma once

#include "GL.h"

namespace fx {

struct FieldFrame {
  int rows = 16;             // field grid rows (480 columns)
  float texelX = 0.0f;       // one field texel in uv
  float texelY = 0.0f;
  float maxUVx = 1.0f;       // share of the allocated input texture holding the picture
  float maxUVy = 1.0f;
  GLuint currentInput = 0;   // stabilised input when that ran this frame, else the host's
  float previousStep = 1.0f / 60.0f;  // frame step stored by the previous frame
};

}  // namespace fx
