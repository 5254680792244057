#include "GLStateSnapshot.h"

#include "HostGL.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace ffglhost {
namespace {

double Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::vector<double> Integers(GLenum name, int count) {
  GLint values[4] = {0, 0, 0, 0};
  glGetIntegerv(name, values);
  return std::vector<double>(values, values + std::min(count, 4));
}

std::vector<double> Floats(GLenum name, int count) {
  GLfloat values[4] = {0, 0, 0, 0};
  glGetFloatv(name, values);
  return std::vector<double>(values, values + std::min(count, 4));
}

std::vector<double> Booleans(GLenum name, int count) {
  GLboolean values[4] = {0, 0, 0, 0};
  glGetBooleanv(name, values);
  return std::vector<double>(values, values + std::min(count, 4));
}

std::string Text(const std::vector<double>& values) {
  std::ostringstream out;
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
  return values.size() > 1 ? "(" + out.str() + ")" : out.str();
}

struct Enable {
  GLenum cap;
  const char* name;
};

// Every switch a plugin might flip while drawing and forget.
constexpr Enable kEnables[] = {
    {GL_BLEND, "blend enabled"},
    {GL_DEPTH_TEST, "depth test enabled"},
    {GL_STENCIL_TEST, "stencil test enabled"},
    {GL_SCISSOR_TEST, "scissor test enabled"},
    {GL_CULL_FACE, "face culling enabled"},
    {GL_FRAMEBUFFER_SRGB, "sRGB framebuffer enabled"},
    {GL_POLYGON_OFFSET_FILL, "polygon offset enabled"},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, "alpha to coverage enabled"},
    {GL_RASTERIZER_DISCARD, "rasterizer discard enabled"},
    {GL_COLOR_LOGIC_OP, "logic op enabled"},
};

struct TextureTarget {
  GLenum binding;
  const char* name;
};

constexpr TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_BINDING_2D, "2D texture"},
    {GL_TEXTURE_BINDING_RECTANGLE, "rectangle texture"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "2D array texture"},
    {GL_TEXTURE_BINDING_3D, "3D texture"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "cube map texture"},
};

}  // namespace

void GLStateSnapshot::Add(std::string name, std::vector<double> values) {
  entries_.push_back({std::move(name), std::move(values)});
}

GLStateSnapshot GLStateSnapshot::Capture() {
  GLStateSnapshot s;
  s.Add("draw framebuffer", {Integer(GL_DRAW_FRAMEBUFFER_BINDING)});
  s.Add("read framebuffer", {Integer(GL_READ_FRAMEBUFFER_BINDING)});
  s.Add("viewport", Integers(GL_VIEWPORT, 4));
  s.Add("program", {Integer(GL_CURRENT_PROGRAM)});
  s.Add("vertex array", {Integer(GL_VERTEX_ARRAY_BINDING)});
  s.Add("array buffer", {Integer(GL_ARRAY_BUFFER_BINDING)});
  s.Add("pixel unpack buffer", {Integer(GL_PIXEL_UNPACK_BUFFER_BINDING)});
  s.Add("pixel pack buffer", {Integer(GL_PIXEL_PACK_BUFFER_BINDING)});
  s.Add("renderbuffer", {Integer(GL_RENDERBUFFER_BINDING)});
  s.Add("active texture unit", {Integer(GL_ACTIVE_TEXTURE) - GL_TEXTURE0});
  s.Add("clear colour", Floats(GL_COLOR_CLEAR_VALUE, 4));
  s.Add("colour write mask", Booleans(GL_COLOR_WRITEMASK, 4));
  s.Add("depth write mask", Booleans(GL_DEPTH_WRITEMASK, 1));
  s.Add("blend function", {Integer(GL_BLEND_SRC_RGB), Integer(GL_BLEND_DST_RGB), Integer(GL_BLEND_SRC_ALPHA),
                           Integer(GL_BLEND_DST_ALPHA)});
  s.Add("blend equation", {Integer(GL_BLEND_EQUATION_RGB), Integer(GL_BLEND_EQUATION_ALPHA)});
  s.Add("unpack alignment", {Integer(GL_UNPACK_ALIGNMENT)});
  s.Add("pack alignment", {Integer(GL_PACK_ALIGNMENT)});
  for (const Enable& enable : kEnables) s.Add(enable.name, {glIsEnabled(enable.cap) ? 1.0 : 0.0});

  // Every unit, not only the first few: a plugin may use any unit up to the
  // combined limit, and a texture left bound there leaks into the host.
  const GLint activeUnit = static_cast<GLint>(Integer(GL_ACTIVE_TEXTURE));
  const int units = static_cast<int>(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS));
  for (int unit = 0; unit < units; ++unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    for (const TextureTarget& target : kTextureTargets)
      s.Add(std::string(target.name) + " on unit " + std::to_string(unit), {Integer(target.binding)});
    s.Add("sampler on unit " + std::to_string(unit), {Integer(GL_SAMPLER_BINDING)});
  }
  glActiveTexture(static_cast<GLenum>(activeUnit));
  return s;
}

std::vector<std::string> GLStateSnapshot::DifferencesTo(const GLStateSnapshot& after) const {
  std::vector<std::string> differences;
  const std::size_t count = std::min(entries_.size(), after.entries_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& before = entries_[i];
    if (before.values != after.entries_[i].values)
      differences.push_back(before.name + ": " + Text(before.values) + " -> " + Text(after.entries_[i].values));
  }
  return differences;
}

}  // namespace ffglhost
