// Compares two rendered PNG sequences of the same clip (for instance the
// demo rendered with Inertia 0 and with Inertia 1) and prints, per sequence,
// the line fragments per frame: bright pixels (luma of the picture over
// black at least 128) in horizontal runs of at most 3 pixels, which is what
// thin lines leave when they break up; then the ratio of the two, and the
// share of pixels that differ between the sequences at all and by more
// than 8 levels.
//   picture_measure A/%05d.png B/%05d.png FRAMES
#include "Image.h"
#include "MediaReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

long Fragments(const ffglhost::Image& image) {
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    for (int x = 0; x <= image.width; ++x) {
      bool bright = false;
      if (x < image.width) {
        const ffglhost::Rgba8 p = image.At(x, y);
        bright = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] >= 128.0;
      }
      if (bright) {
        ++run;
      } else {
        if (run > 0 && run <= 3) count += run;
        run = 0;
      }
    }
  }
  return count;
}

double DifferingShare(const ffglhost::Image& a, const ffglhost::Image& b, int levels) {
  long differing = 0;
  const long pixels = static_cast<long>(a.width) * a.height;
  for (long i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      const auto k = static_cast<std::size_t>(i * 4 + c);
      worst = std::max(worst, std::abs(int(a.pixels[k]) - int(b.pixels[k])));
    }
    if (worst > levels) ++differing;
  }
  return pixels > 0 ? static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s A/%%05d.png B/%%05d.png FRAMES\n", argv[0]);
    return 2;
  }
  try {
    ffglrender::MediaReader a(argv[1]);
    ffglrender::MediaReader b(argv[2]);
    const int frames = std::atoi(argv[3]);
    const int width = a.Width(), height = a.Height();
    double fragmentsA = 0.0, fragmentsB = 0.0, share = 0.0, anyShare = 0.0;
    // Image sequences are read at 25 pictures per second.
    for (int frame = 0; frame < frames; ++frame) {
      const double seconds = (frame + 0.5) / 25.0;
      const std::optional<ffglhost::Image> pictureA = a.PictureAt(seconds, width, height);
      const std::optional<ffglhost::Image> pictureB = b.PictureAt(seconds, width, height);
      if (!pictureA || !pictureB) {
        std::fprintf(stderr, "the sequences end before frame %d\n", frame);
        return 1;
      }
      const ffglhost::Image& pa = *pictureA;
      const ffglhost::Image& pb = *pictureB;
      fragmentsA += static_cast<double>(Fragments(pa));
      fragmentsB += static_cast<double>(Fragments(pb));
      share += DifferingShare(pa, pb, 8);
      anyShare += DifferingShare(pa, pb, 0);
    }
    std::printf("frames %d\nfragments per frame: A %.1f  B %.1f  B/A %.2f\n", frames, fragmentsA / frames,
                fragmentsB / frames, fragmentsB / std::max(fragmentsA, 1.0));
    std::printf("share of pixels differing at all: %.4f, by more than 8 levels: %.4f\n", anyShare / frames,
                share / frames);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
