/*
 * Builds a framebuffer with one linear-filtered colour texture at the chosen depth, binds and
 * clears it for a plugin to draw into, and reads it back into an Image. The constructor leaves the
 * texture and framebuffer bindings at 0.
 */
#include "host/HostFramebuffer.h"

#include "host/HostError.h"

#include <string>

namespace ffglhost {

HostFramebuffer::HostFramebuffer(int width, int height, SampleDepth depth)
    : width_(width), height_(height), depth_(depth), colour_(MakeTexture()), framebuffer_(MakeFramebuffer()) {
  if (width <= 0 || height <= 0)
    throw HostError("invalid frame size " + std::to_string(width) + "x" + std::to_string(height));
  glBindTexture(GL_TEXTURE_2D, colour_.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(depth), width, height, 0, GL_RGBA, DataType(depth), nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Unbinds to 0, not to whatever was bound before.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Name());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.Name(), 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw HostError("the driver cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                    (depth == SampleDepth::k16 ? " RGBA16" : " RGBA8") + " framebuffer");
}

void HostFramebuffer::BindAndClear(const std::array<float, 4>& clearColour) const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Name());
  // The viewport covers the whole texture, so a plugin that keeps it draws over the full frame.
  glViewport(0, 0, width_, height_);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glClear(GL_COLOR_BUFFER_BIT);
}

Image HostFramebuffer::Read() const {
  Image image(width_, height_, depth_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.Name());
  // Alignment 1 packs rows tightly at width × 4 or width × 8 bytes, matching the Image's buffer.
  // It is then reset to 4, GL's default.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, DataType(depth_), image.pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return image;
}

}  // namespace ffglhost
