/*
 * Provides the shared test helpers. The paths of built artefacts come from macros fixed when the
 * build was configured. Two picture generators give deterministic premultiplied inputs. ImagesNear
 * reports the count and worst pixel of a mismatch. ScratchDir owns a temporary folder for its
 * lifetime.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <sstream>

namespace kyvitest {

std::string TestEffectPath() { return KYVI_TEST_EFFECT_PATH; }
std::string BrokenTestEffectPath() { return KYVI_BROKEN_TEST_EFFECT_PATH; }
std::string QuorvelinPath() { return KYVI_QUORVELIN_PATH; }
std::string RenderCommandPath() { return KYVI_RENDER_COMMAND_PATH; }
std::string NotAPluginPath() { return KYVI_NOT_A_PLUGIN_PATH; }
std::string FieldProbePath() { return KYVI_FIELD_PROBE_PATH; }

ffglhost::Image SolidImage(int width, int height, ffglhost::Rgba8 colour) {
  return ffglhost::Image(width, height, colour);
}

ffglhost::Image PatternImage(int width, int height) {
  ffglhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Alpha stays between 128 and 255, because the modulo term lies between 0 and 127.
      const int alpha = 128 + (x * 7 + y * 13) % 128;
      // Red rises from 0 at the left to alpha at the right; with width 5, x = 2 and alpha 200, red
      // is 2 * 200 / 4 = 100. A single column gets alpha.
      const int red = width > 1 ? x * alpha / (width - 1) : alpha;
      const int green = height > 1 ? y * alpha / (height - 1) : alpha;
      // Blue alternates between alpha and alpha / 3 in a checkerboard, so neighbouring pixels
      // always differ.
      const int blue = (x + y) % 2 ? alpha / 3 : alpha;
      image.Set(x, y, {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                       static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)});
    }
  return image;
}

::testing::AssertionResult ImagesNear(const ffglhost::Image& actual, const ffglhost::Image& expected, int tolerance) {
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  // worst starts at -1, so the first pixel beyond tolerance is always recorded as the worst.
  int worst = -1, worstX = 0, worstY = 0, count = 0;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const ffglhost::Rgba8 a = actual.At(x, y), e = expected.At(x, y);
      int difference = 0;
      // A pixel's difference is its largest channel difference, so a single channel out of
      // tolerance fails the pixel.
      for (int c = 0; c < 4; ++c) difference = std::max(difference, std::abs(a[c] - e[c]));
      if (difference <= tolerance) continue;
      ++count;
      // The comparison is strictly greater, so among equal differences the first one found is
      // kept, scanning rows from the bottom.
      if (difference > worst) worst = difference, worstX = x, worstY = y;
    }
  if (count == 0) return ::testing::AssertionSuccess();
  const ffglhost::Rgba8 a = actual.At(worstX, worstY), e = expected.At(worstX, worstY);
  return ::testing::AssertionFailure() << count << " pixels differ by more than " << tolerance << "; worst at ("
                                       << worstX << ", " << worstY << ") from the bottom left: (" << int(a[0]) << ", "
                                       << int(a[1]) << ", " << int(a[2]) << ", " << int(a[3]) << "), expected ("
                                       << int(e[0]) << ", " << int(e[1]) << ", " << int(e[2]) << ", " << int(e[3])
                                       << ")";
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kyvi-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, which is why the writable buffer of `pattern` is
  // passed.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kyvitest
