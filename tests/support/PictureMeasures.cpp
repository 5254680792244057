/*
 * Measures rendered RGBA8 pictures on the CPU. Brightness is decided by a luma threshold, and it
 * drives the fragment count, the bright share and the line count per column. The difference
 * measures compare two equal-size pictures channel by channel. DifferingTiles builds a per-pixel
 * mask that the masked LineFragments overload can take as its `where` argument.
 */
#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cstdlib>

namespace kyvitest {

namespace {

bool Bright(const ffglhost::Image& image, int x, int y) {
  const ffglhost::Rgba8 p = image.At(x, y);
  // Rec. 601 luma weights applied to the premultiplied channels, which amounts to the picture over
  // black; a pixel is bright at 128 or more.
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] >= 128.0;
}

// Counts the fragment pixels for which counts(x, y) holds.
template <typename Counts>
long CountFragments(const ffglhost::Image& image, Counts counts) {
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    // x runs one step past the last column and treats that step as dark, so a run that touches the
    // right edge is still closed and judged.
    for (int x = 0; x <= image.width; ++x) {
      const bool bright = x < image.width && Bright(image, x, y);
      if (bright) {
        ++run;
        continue;
      }
      // Only runs of 1 to 3 bright pixels count as fragments, so a run of 4 adds nothing. For a
      // run of 2 that ends before x = 10, pixels 8 and 9 are tested.
      if (run > 0 && run <= 3)
        for (int k = x - run; k < x; ++k) count += counts(k, y) ? 1 : 0;
      run = 0;
    }
  }
  return count;
}

}  // namespace

long LineFragments(const ffglhost::Image& image) {
  return CountFragments(image, [](int, int) { return true; });
}

long LineFragments(const ffglhost::Image& image, const std::vector<std::uint8_t>& where) {
  // Returns -1 when the mask has a different size, instead of indexing past its end.
  if (where.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return -1;
  const auto width = static_cast<std::size_t>(image.width);
  return CountFragments(image, [&](int x, int y) {
    return where[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] != 0;
  });
}

std::vector<std::uint8_t> DifferingTiles(const ffglhost::Image& a, const ffglhost::Image& b, int levels, int tile) {
  if (tile < 1 || a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return {};
  // Ceiling division, so partial tiles at the edges count: a width of 10 with tile 4 gives 3
  // columns.
  const int columns = (a.width + tile - 1) / tile, rows = (a.height + tile - 1) / tile;
  std::vector<std::uint8_t> differs(static_cast<std::size_t>(columns) * rows, 0);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const ffglhost::Rgba8 p = a.At(x, y), q = b.At(x, y);
      for (std::size_t c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > levels)
          differs[static_cast<std::size_t>(y / tile) * columns + x / tile] = 1;
    }
  std::vector<std::uint8_t> where(static_cast<std::size_t>(a.width) * a.height, 0);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const int tx = x / tile, ty = y / tile;
      bool near = false;
      // Looks at the 3 x 3 block of tiles around the pixel's own tile, clamped at the picture's
      // border, which grows each differing tile by one tile all round.
      for (int j = std::max(ty - 1, 0); j <= std::min(ty + 1, rows - 1) && !near; ++j)
        for (int i = std::max(tx - 1, 0); i <= std::min(tx + 1, columns - 1) && !near; ++i)
          near = differs[static_cast<std::size_t>(j) * columns + i] != 0;
      where[static_cast<std::size_t>(y) * a.width + x] = near ? 1 : 0;
    }
  return where;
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
    // A line is counted on each dark-to-bright step, with the top of the loop (y = 0) counting as
    // dark, so a bright run that starts at row 0 also counts.
    if (bright && !inLine) ++lines;
    inLine = bright;
  }
  return lines;
}

long DifferingPixels(const ffglhost::Image& a, const ffglhost::Image& b, int levels) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  long differing = 0;
  // Steps one RGBA pixel at a time; the bound `i + 3` stops before an incomplete trailing group of
  // bytes.
  for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
    if (worst > levels) ++differing;
  }
  return differing;
}

double MeanDifference(const ffglhost::Image& a, const ffglhost::Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1.0;
  // An empty pair returns 0 before the division by the size below.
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
  // The centroid is weighted by alpha only; a picture whose alpha is zero everywhere has no weight
  // and gives -1.
  return weight > 0.0 ? sum / weight : -1.0;
}

}  // namespace kyvitest
