// Fits a premultiplied picture inside a frame size, keeping its shape,
// centred on transparency. Scaling premultiplied colour keeps soft edges
// free of dark or bright fringes.
#pragma once

#include "Image.h"

namespace ffglrender {

ffglhost::Image FitPicture(const ffglhost::Image& picture, int width, int height);

}  // namespace ffglrender
