// Pictures taken from the GL side of ffgl-play and written as PNG files.
// Failures to write throw ffglhost::HostError naming the path; no file is
// left half-written.
#pragma once

#include "host/Image.h"

#include <GL/glew.h>

#include <string>

namespace ffglplay {

// The colour of `framebuffer` (width x height, 8 bits a channel), bottom row
// first, as the plugin left it: premultiplied.
void ReadFramebuffer(GLuint framebuffer, int width, int height, ffglhost::Image& out);
// The window's back buffer as drawn so far (picture and panel), opaque.
void ReadWindow(int width, int height, ffglhost::Image& out);

void WritePngFile(const std::string& path, const ffglhost::Image& picture);
// "ffgl-play-001.png" and on in the current folder: the first not taken.
std::string NextSnapshotName();

}  // namespace ffglplay
