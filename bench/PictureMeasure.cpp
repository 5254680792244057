// Compares two rendered PNG sequences of the same clip (for instance the
// demo rendered with Inertia 0 and with Inertia 1) and prints, per sequence,
// the line fragments per frame: bright pixels (luma of the picture over
// black at least 128) in horizontal runs of at most 3 pixels, which is what
// thin lines leave when they break up; then the ratio of the two, and the
// share of pixels that differ between the sequences at all and by more
// than 8 levels. For a clip rendered at two render scales it also gives
// each sequence's share of bright pixels and its lines per column (bright
// runs down a column), with the share of columns whose count differs and
// the mean difference. With --near TILE the fragments are also counted only
// near where the sequences differ (TILE-pixel tiles in which some pixel
// differs by more than 8 levels, and the tiles around them): on footage
// where the moving bodies are small, the rest of the frame would water the
// ratio down.
//   picture_measure A/%05d.png B/%05d.png FRAMES [--near TILE]
#include "host/Image.h"
#include "host/MediaReader.h"
#include "tests/support/PictureMeasures.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool near = argc == 6 && std::strcmp(argv[4], "--near") == 0;
  const int tile = near ? std::atoi(argv[5]) : 0;
  if ((argc != 4 && !near) || (near && tile < 1)) {
    std::fprintf(stderr, "usage: %s A/%%05d.png B/%%05d.png FRAMES [--near TILE]\n", argv[0]);
    return 2;
  }
  try {
    ffglhost::MediaReader a(argv[1]);
    ffglhost::MediaReader b(argv[2]);
    const int frames = std::atoi(argv[3]);
    const int width = a.Width(), height = a.Height();
    double fragmentsA = 0.0, fragmentsB = 0.0, share = 0.0, anyShare = 0.0;
    double brightA = 0.0, brightB = 0.0, linesA = 0.0, linesB = 0.0, columnsDiffering = 0.0, linesApart = 0.0;
    double nearA = 0.0, nearB = 0.0, nearShare = 0.0;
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
      const double pixels = static_cast<double>(width) * height;
      fragmentsA += static_cast<double>(kyvitest::LineFragments(pa));
      fragmentsB += static_cast<double>(kyvitest::LineFragments(pb));
      share += static_cast<double>(kyvitest::DifferingPixels(pa, pb, 8)) / pixels;
      anyShare += static_cast<double>(kyvitest::DifferingPixels(pa, pb, 0)) / pixels;
      brightA += kyvitest::BrightShare(pa);
      brightB += kyvitest::BrightShare(pb);
      for (int x = 0; x < width; ++x) {
        const int inA = kyvitest::LinesInColumn(pa, x), inB = kyvitest::LinesInColumn(pb, x);
        linesA += inA;
        linesB += inB;
        columnsDiffering += inA != inB ? 1.0 : 0.0;
        linesApart += std::abs(inA - inB);
      }
      if (near) {
        const std::vector<std::uint8_t> where = kyvitest::DifferingTiles(pa, pb, 8, tile);
        nearA += static_cast<double>(kyvitest::LineFragments(pa, where));
        nearB += static_cast<double>(kyvitest::LineFragments(pb, where));
        for (const std::uint8_t inside : where) nearShare += inside / pixels;
      }
    }
    const double columns = static_cast<double>(frames) * width;
    std::printf("frames %d\nfragments per frame: A %.1f  B %.1f  B/A %.2f\n", frames, fragmentsA / frames,
                fragmentsB / frames, fragmentsB / std::max(fragmentsA, 1.0));
    std::printf("share of pixels differing at all: %.4f, by more than 8 levels: %.4f\n", anyShare / frames,
                share / frames);
    std::printf("bright share: A %.4f  B %.4f  B/A %.3f\n", brightA / frames, brightB / frames,
                brightB / std::max(brightA, 1e-9));
    std::printf("lines per column: A %.2f  B %.2f  B/A %.3f; columns whose count differs: %.4f, by %.2f lines on average\n",
                linesA / columns, linesB / columns, linesB / std::max(linesA, 1e-9), columnsDiffering / columns,
                linesApart / columns);
    if (near)
      std::printf("near the difference (%.1f %% of the frame): fragments per frame A %.1f  B %.1f  B/A %.2f\n",
                  100.0 * nearShare / frames, nearA / frames, nearB / frames, nearB / std::max(nearA, 1.0));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
