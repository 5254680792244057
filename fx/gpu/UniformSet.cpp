/*
 * Looks up uniform locations once and filters uploads against the last value sent. Each setter
 * packs its value's bits with a kind tag, and calls GL only when Changed reports a difference.
 */
#include "fx/gpu/UniformSet.h"

#include <bit>

namespace fx {
namespace {

// Floats compare by bit pattern, so -0.0 after 0.0 is resent, while a repeated NaN with the same
// bits is not.
std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

}  // namespace

bool UniformSet::Resolve(ffgl::ShaderProgram& program, std::span<const char* const> names) {
  Reset();
  if (names.size() > kMaxUniforms) return false;
  program_ = &program;
  std::size_t index = 0;
  // Slots past the given names keep the -1 that Reset put there.
  for (const char* name : names) locations_[index++] = program.Location(name);
  return true;
}

void UniformSet::Reset() {
  program_ = nullptr;
  seen_ = 0;
  locations_.fill(-1);
  sent_.fill({});
}

bool UniformSet::Changed(std::size_t index, int kind, const std::array<std::uint32_t, 4>& bits) {
  if (index >= kMaxUniforms || locations_[index] < 0 || !program_) return false;
  // Identical sources share one GL program: when another user has sent
  // values since, nothing recorded here holds any more.
  if (!program_->ClaimUniforms(seen_)) sent_.fill({});
  Sent& sent = sent_[index];
  // The kind tag keeps Set1i and Set1f with equal bits apart. Kind 0, left after a lost claim,
  // never matches a real send.
  if (sent.kind == kind && sent.bits == bits) return false;
  sent = {kind, bits};
  return true;
}

void UniformSet::Set1f(std::size_t index, float x) {
  if (Changed(index, 1, {Bits(x), 0, 0, 0})) glUniform1f(locations_[index], x);
}

void UniformSet::Set2f(std::size_t index, float x, float y) {
  if (Changed(index, 2, {Bits(x), Bits(y), 0, 0})) glUniform2f(locations_[index], x, y);
}

void UniformSet::Set4f(std::size_t index, float x, float y, float z, float w) {
  if (Changed(index, 4, {Bits(x), Bits(y), Bits(z), Bits(w)})) glUniform4f(locations_[index], x, y, z, w);
}

void UniformSet::Set1i(std::size_t index, int x) {
  if (Changed(index, 3, {std::bit_cast<std::uint32_t>(x), 0, 0, 0})) glUniform1i(locations_[index], x);
}

}  // namespace fx
