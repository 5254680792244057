/*
 * Reads pixels back from GL framebuffers into host images and writes images as PNG files. The GL
 * bindings it touches are put back afterwards. A PNG goes through a pending file that is committed
 * only after the whole picture is written. Snapshot names are found by counting up to the first
 * free one.
 */
#include "host/play/Snapshots.h"

#include "host/PendingFile.h"
#include "host/PngFile.h"

#include <cstdio>
#include <filesystem>

namespace ffglplay {

void ReadFramebuffer(GLuint framebuffer, int width, int height, ffglhost::Image& out) {
  out.Reshape(width, height, ffglhost::SampleDepth::k8);
  // The caller's read binding and pack alignment are saved here and restored at the end, leaving
  // its GL state as it was.
  GLint readBinding = 0, packAlignment = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // For the default framebuffer, reading from the back buffer gets this frame's drawing before
  // Swap.
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  // Rows come back packed with no padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

void ReadWindow(int width, int height, ffglhost::Image& out) {
  ReadFramebuffer(0, width, height, out);
  // Index 3 and every fourth byte after it is a pixel's alpha.
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
}

void WritePngFile(const std::string& path, const ffglhost::Image& picture) {
  ffglhost::PendingFile file(path);
  ffglhost::WritePng(file.Stream(), picture, path);
  // If WritePng throws, Commit is never reached.
  file.Commit();
}

std::string NextSnapshotName() {
  std::error_code error;
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "ffgl-play-%03d.png", n);
    // Tries ffgl-play-001.png, then 002 and so on: with 001 and 002 present it returns
    // ffgl-play-003.png.
    if (!std::filesystem::exists(name, error)) return name;
  }
}

}  // namespace ffglplay
