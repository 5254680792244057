/*
 * Captures OpenGL state as a flat array of doubles in a fixed order. First come the values of a
 * constant table of queries, then each texture unit's five target bindings and its sampler.
 * Comparison walks two arrays in step with the same table, so names and text are built only for
 * values that differ. The array is sized once, on the first capture, from the implementation's
 * unit limit. Reading the per-unit bindings switches the active unit, which is restored before
 * returning.
 */
#include "host/GLStateSnapshot.h"

#include "host/HostGL.h"

#include <algorithm>
#include <sstream>

namespace ffglhost {
namespace {

// How an item's values are fetched: one integer, several values from one query, one query per
// name, floats, booleans, an enable flag, or the active unit.
enum class Read { Integer, Integers, Floats, Booleans, EachInteger, Enabled, ActiveUnit };

// count is how many doubles the item occupies. names holds one query, or one per value for
// EachInteger, up to four.
struct Item {
  const char* name;
  Read read;
  int count;
  GLenum names[4];
};

// Everything but the texture units, in the order values are kept. Among
// them every switch a plugin might flip while drawing and forget.
constexpr Item kItems[] = {
    {"draw framebuffer", Read::Integer, 1, {GL_DRAW_FRAMEBUFFER_BINDING}},
    {"read framebuffer", Read::Integer, 1, {GL_READ_FRAMEBUFFER_BINDING}},
    {"viewport", Read::Integers, 4, {GL_VIEWPORT}},
    {"program", Read::Integer, 1, {GL_CURRENT_PROGRAM}},
    {"vertex array", Read::Integer, 1, {GL_VERTEX_ARRAY_BINDING}},
    {"array buffer", Read::Integer, 1, {GL_ARRAY_BUFFER_BINDING}},
    {"pixel unpack buffer", Read::Integer, 1, {GL_PIXEL_UNPACK_BUFFER_BINDING}},
    {"pixel pack buffer", Read::Integer, 1, {GL_PIXEL_PACK_BUFFER_BINDING}},
    {"renderbuffer", Read::Integer, 1, {GL_RENDERBUFFER_BINDING}},
    {"active texture unit", Read::ActiveUnit, 1, {GL_ACTIVE_TEXTURE}},
    {"clear colour", Read::Floats, 4, {GL_COLOR_CLEAR_VALUE}},
    {"colour write mask", Read::Booleans, 4, {GL_COLOR_WRITEMASK}},
    {"depth write mask", Read::Booleans, 1, {GL_DEPTH_WRITEMASK}},
    {"blend function", Read::EachInteger, 4, {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA}},
    {"blend equation", Read::EachInteger, 2, {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA}},
    {"unpack alignment", Read::Integer, 1, {GL_UNPACK_ALIGNMENT}},
    {"pack alignment", Read::Integer, 1, {GL_PACK_ALIGNMENT}},
    {"blend enabled", Read::Enabled, 1, {GL_BLEND}},
    {"depth test enabled", Read::Enabled, 1, {GL_DEPTH_TEST}},
    {"stencil test enabled", Read::Enabled, 1, {GL_STENCIL_TEST}},
    {"scissor test enabled", Read::Enabled, 1, {GL_SCISSOR_TEST}},
    {"face culling enabled", Read::Enabled, 1, {GL_CULL_FACE}},
    {"sRGB framebuffer enabled", Read::Enabled, 1, {GL_FRAMEBUFFER_SRGB}},
    {"polygon offset enabled", Read::Enabled, 1, {GL_POLYGON_OFFSET_FILL}},
    {"alpha to coverage enabled", Read::Enabled, 1, {GL_SAMPLE_ALPHA_TO_COVERAGE}},
    {"rasterizer discard enabled", Read::Enabled, 1, {GL_RASTERIZER_DISCARD}},
    {"logic op enabled", Read::Enabled, 1, {GL_COLOR_LOGIC_OP}},
};

struct TextureTarget {
  GLenum binding;
  const char* name;
};

// Per unit, then the unit's sampler.
constexpr TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_BINDING_2D, "2D texture"},
    {GL_TEXTURE_BINDING_RECTANGLE, "rectangle texture"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "2D array texture"},
    {GL_TEXTURE_BINDING_3D, "3D texture"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "cube map texture"},
};
// Six slots per unit: five target bindings followed by the sampler.
constexpr std::size_t kPerUnit = std::size(kTextureTargets) + 1;

// The table sums to 40 values, so a context reporting 32 units gets 40 + 6 × 32 = 232 doubles.
constexpr std::size_t FixedValues() {
  std::size_t count = 0;
  for (const Item& item : kItems) count += static_cast<std::size_t>(item.count);
  return count;
}

// Zero-initialised, so a query the context rejects reads as 0 rather than as an undefined value.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Writes the item's values at `out`.
void ReadItem(const Item& item, double* out) {
  switch (item.read) {
    case Read::Integer: out[0] = Integer(item.names[0]); return;
    // Stored as a unit index, so GL_TEXTURE3 reads as 3 and differences print unit numbers.
    case Read::ActiveUnit: out[0] = Integer(item.names[0]) - GL_TEXTURE0; return;
    case Read::Enabled: out[0] = glIsEnabled(item.names[0]) ? 1.0 : 0.0; return;
    case Read::EachInteger:
      for (int i = 0; i < item.count; ++i) out[i] = Integer(item.names[i]);
      return;
    // These three kinds read into a four-wide buffer and copy only count values, e.g. 4 for the
    // viewport and 1 for the depth write mask.
    case Read::Integers: {
      GLint values[4] = {0, 0, 0, 0};
      glGetIntegerv(item.names[0], values);
      std::copy(values, values + item.count, out);
      return;
    }
    case Read::Floats: {
      GLfloat values[4] = {0, 0, 0, 0};
      glGetFloatv(item.names[0], values);
      std::copy(values, values + item.count, out);
      return;
    }
    case Read::Booleans: {
      GLboolean values[4] = {0, 0, 0, 0};
      glGetBooleanv(item.names[0], values);
      std::copy(values, values + item.count, out);
      return;
    }
  }
}

// One value is printed bare and several in parentheses, e.g. a viewport as "(0 0 640 480)".
std::string Text(const double* values, int count) {
  std::ostringstream out;
  for (int i = 0; i < count; ++i) out << (i ? " " : "") << values[i];
  return count > 1 ? "(" + out.str() + ")" : out.str();
}

// Exact comparison is enough: every value comes from the same GL query on both sides.
bool Same(const double* a, const double* b, int count) { return std::equal(a, a + count, b); }

}  // namespace

GLStateSnapshot GLStateSnapshot::Capture() {
  GLStateSnapshot s;
  s.Recapture();
  return s;
}

void GLStateSnapshot::Recapture() {
  // Every unit, not only the first few: a plugin may use any unit up to the
  // combined limit, and a texture left bound there leaks into the host. The
  // limit is the implementation's, asked once per snapshot.
  if (values_.empty()) {
    // Clamped at zero so the size computation never sees a negative count. Later captures keep
    // this unit count and this storage.
    units_ = std::max(0, Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS));
    values_.resize(FixedValues() + kPerUnit * static_cast<std::size_t>(units_));
  }
  double* out = values_.data();
  for (const Item& item : kItems) {
    ReadItem(item, out);
    out += item.count;
  }
  // Saved because the loop below changes the active unit; the saved value is restored at the end.
  const GLint activeUnit = Integer(GL_ACTIVE_TEXTURE);
  for (int unit = 0; unit < units_; ++unit) {
    // Binding queries read from the active unit, so each unit must be made active before its
    // bindings are read.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    for (const TextureTarget& target : kTextureTargets) *out++ = Integer(target.binding);
    *out++ = Integer(GL_SAMPLER_BINDING);
  }
  glActiveTexture(static_cast<GLenum>(activeUnit));
}

std::vector<std::string> GLStateSnapshot::DifferencesTo(const GLStateSnapshot& after) const {
  std::vector<std::string> differences;
  AppendDifferences(after, differences);
  return differences;
}

void GLStateSnapshot::AppendDifferences(const GLStateSnapshot& after, std::vector<std::string>& out) const {
  // A snapshot that was never captured has no values; comparing it reports nothing rather than
  // reading past the array.
  if (values_.size() < FixedValues() || after.values_.size() < FixedValues()) return;  // never captured
  const double* a = values_.data();
  const double* b = after.values_.data();
  for (const Item& item : kItems) {
    if (!Same(a, b, item.count)) out.push_back(std::string(item.name) + ": " + Text(a, item.count) + " -> " + Text(b, item.count));
    a += item.count;
    b += item.count;
  }
  // Only the units both snapshots hold are compared. Both pointers continue from the end of the
  // fixed values.
  const int units = std::min(units_, after.units_);
  for (int unit = 0; unit < units; ++unit) {
    // k is the slot within a unit: 0 to 4 are the table's targets, 5 is the sampler.
    for (std::size_t k = 0; k < kPerUnit; ++k, ++a, ++b) {
      if (*a == *b) continue;
      const std::string what = k < std::size(kTextureTargets) ? kTextureTargets[k].name : "sampler";
      out.push_back(what + " on unit " + std::to_string(unit) + ": " + Text(a, 1) + " -> " + Text(b, 1));
    }
  }
}

}  // namespace ffglhost
