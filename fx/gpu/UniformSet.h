// Uniforms of one program looked up once, at Resolve(), and read by their
// position in the list given there (an enum of the caller's own). A value
// equal to the one this set last sent there makes no GL call, unless another
// user of the same shared program has sent values since (then everything
// goes again). The one way framework code writes uniforms: pass programs
// hold one, the main and variant programs' frame block is one.
//
// Uploads go to the current program, which must be the resolved one. Past
// the listed uniforms, or for one the compiler removed (location -1),
// nothing happens. Locations are held inline, so sending allocates nothing.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/ShaderProgram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace fx {

class UniformSet {
 public:
  static constexpr std::size_t kMaxUniforms = 24;

  // False (nothing resolved) when more names are given than a set holds.
  bool Resolve(ffgl::ShaderProgram& program, std::span<const char* const> names);
  bool Resolve(ffgl::ShaderProgram& program, std::initializer_list<const char*> names) {
    return Resolve(program, std::span<const char* const>(names.begin(), names.size()));
  }
  void Reset();

  // Location of the uniform listed at `index`; -1 past the listed ones.
  GLint operator[](std::size_t index) const { return index < kMaxUniforms ? locations_[index] : -1; }

  void Set1f(std::size_t index, float x);
  void Set2f(std::size_t index, float x, float y);
  void Set4f(std::size_t index, float x, float y, float z, float w);
  void Set1i(std::size_t index, int x);

 private:
  // What each uniform last received, bit for bit, and of which kind (0 for
  // nothing sent since the claim was lost).
  struct Sent {
    int kind = 0;
    std::array<std::uint32_t, 4> bits{};
  };
  // Whether the value differs from what the uniform holds; records it.
  bool Changed(std::size_t index, int kind, const std::array<std::uint32_t, 4>& bits);

  const ffgl::ShaderProgram* program_ = nullptr;
  std::uint64_t seen_ = 0;
  std::array<GLint, kMaxUniforms> locations_ = NoLocations();
  std::array<Sent, kMaxUniforms> sent_{};

  static constexpr std::array<GLint, kMaxUniforms> NoLocations() {
    std::array<GLint, kMaxUniforms> locations{};
    locations.fill(-1);
    return locations;
  }
};

}  // namespace fx
