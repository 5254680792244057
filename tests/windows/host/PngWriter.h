// A PNG encoder with no library behind it (the Windows test host links
// nothing but the system): 8-bit RGBA, straight alpha, top row first, the
// pixel data in uncompressed deflate blocks. Any PNG reader decodes it.
#pragma once

#include "host/Image.h"

#include <string>

namespace crosshost {

// The whole file for a premultiplied picture stored bottom row first.
std::string EncodePng(const ffglhost::Image& premultiplied);

}  // namespace crosshost
