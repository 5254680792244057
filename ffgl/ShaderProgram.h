// A compiled and linked GLSL program. Identical sources in one GL context share
// one GL program (reference-counted, process-wide, under one mutex); a shared
// program is reused only while GL still knows it. Uniform locations are
// cached by name. The shared program is held by an owner (GLObject.h): when
// its last user lets go with the program's own context current it is
// deleted, with any other context current or none its name is dropped, so a
// clean-up in the wrong context never deletes another context's object.
#pragma once

#include "ffgl/GL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ffgl {

// Who last claimed a shared program's uniforms, and how many times the
// claim has changed hands.
struct UniformUse {
  const void* user = nullptr;
  std::uint64_t handovers = 0;
};

class ShaderProgram {
 public:
  ShaderProgram() = default;
  // Lets go of the shared program as Release() does.
  ~ShaderProgram() { Release(); }
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links, or takes the shared program for these sources. On a
  // failure logs "Vertex Shader error: " / "Fragment Shader error: " with the
  // GL log and returns false, leaving the program empty.
  bool Compile(std::string_view vertexSource, std::string_view fragmentSource);
  void Release();

  bool IsReady() const { return program_ != 0; }
  GLuint GetGLID() const { return program_; }
  void Use() const { glUseProgram(program_); }

  // -1 when the uniform does not exist (or was optimised away).
  GLint Location(std::string_view name);
  void Set(std::string_view name, float value);
  void Set(std::string_view name, float x, float y);
  void Set(std::string_view name, float x, float y, float z, float w);
  void SetInt(std::string_view name, int value);

  // Uniform values live in the GL program, which every user of the same
  // sources in a context shares; each ShaderProgram object is one user. A
  // set of uniforms that skips re-sending unchanged values claims the
  // program before sending, keeping `seen` (0 at first) between claims:
  // false means another user has sent values since this set last claimed
  // (or it never did), so everything must be sent again. Several sets may
  // write through one ShaderProgram object without upsetting each other.
  bool ClaimUniforms(std::uint64_t& seen) const;

  // Sets a sampler uniform to its unit (programs keep it), with this
  // program current for the call and the current program put back after.
  // Set-up only: it queries the current program.
  void SetSamplerUnit(std::string_view sampler, GLint unit);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  GLuint program_ = 0;
  // Our entry in the shared cache. An entry replaced because GL lost its
  // program is gone for its old users too: their release touches nothing.
  std::uint64_t entryId_ = 0;
  // Who last claimed the shared program's uniforms; one per cache entry.
  std::shared_ptr<UniformUse> uniformUse_;
  std::unordered_map<std::string, GLint, Hash, std::equal_to<>> locations_;
};

// Number of programs in the shared cache (for tests and diagnostics).
std::size_t SharedProgramCount();

}  // namespace ffgl
