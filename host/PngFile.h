// PNG files with straight alpha, as image files hold them, marked sRGB.
#pragma once

#include "host/Image.h"

#include <cstdio>
#include <string>

namespace ffglhost {

// Writes a premultiplied picture (bottom row first) as an RGBA PNG of its
// own depth: 8 or 16 bits a channel. Throws HostError with the
// path on failure.
void WritePng(std::FILE* stream, const Image& picture, const std::string& pathForMessages);

}  // namespace ffglhost
