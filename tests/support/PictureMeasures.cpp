#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cstdlib>

namespace kyvitest {

namespace {

bool Bright(const ffglhost::Image& image, int x, int y) {
  const ffglhost::Rgba8 p = image.At(x, y);
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] >= 128.0;
}

}  // namespace

long LineFragments(const ffglhost::Image& image) {
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    for (int x = 0; x <= image.width; ++x) {
      const bool bright = x < image.width && Bright(image, x, y);
      if (bright) {
        ++run;
        continue;
      }
      if (run > 0 && run <= 3) count += run;
      run = 0;
    }
  }
  return count;
}

double BrightShare(const ffglhost::Image& image) {
  if (image.Empty()) return 0.0;
  long bright = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) bright += Bright(image, x, y) ? 1 : 0;
  return static_cast<double>(bright) / (static_cast<double>(image.width) * image.height);
}

int LinesInColumn(const ffglhost::Image& image, int x) {
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < image.height; ++y) {
    const bool bright = Bright(image, x, y);
    if (bright && !inLine) ++lines;
    inLine = bright;
  }
  return lines;
}

long DifferingPixels(const ffglhost::Image& a, const ffglhost::Image& b, int levels) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  long differing = 0;
  for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
    if (worst > levels) ++differing;
  }
  return differing;
}

double MeanDifference(const ffglhost::Image& a, const ffglhost::Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1.0;
  if (a.pixels.empty()) return 0.0;
  long total = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) total += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return static_cast<double>(total) / static_cast<double>(a.pixels.size());
}

double AlphaCentroidX(const ffglhost::Image& image) {
  double sum = 0.0, weight = 0.0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double alpha = image.At(x, y)[3];
      sum += alpha * (x + 0.5);
      weight += alpha;
    }
  return weight > 0.0 ? sum / weight : -1.0;
}

}  // namespace kyvitest
