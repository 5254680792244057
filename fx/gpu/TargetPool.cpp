#include "fx/gpu/TargetPool.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace fx {
namespace {

// An 8K output at full scale is 7680 wide; anything past this is a caller's
// arithmetic gone wrong, not a picture, and would only ask the driver for
// gigabytes or leave a GL error in the host's context.
constexpr int kLargestSide = 16384;

// Deliberately leaked: instances may release their handles during static
// destruction at process exit, after a static vector would already be gone.
std::vector<TargetPoolEntry*>& Pool() {
  static auto* const pool = new std::vector<TargetPoolEntry*>();
  return *pool;
}

bool Serves(const TargetPoolEntry& entry, platform::GLContextHandle context, int width,
            int height) {
  return entry.context == context && entry.width == width && entry.height == height &&
         entry.format == GL_RGBA8 && entry.target.IsValid();
}

bool DrawableSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
  GLint largestTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
  return width <= largestTexture && height <= largestTexture;
}

TargetPoolEntry* FindShared(platform::GLContextHandle context, int width, int height) {
  for (TargetPoolEntry* entry : Pool())
    if (Serves(*entry, context, width, height)) return entry;
  return nullptr;
}

TargetPoolEntry* MakeEntry(platform::GLContextHandle context, int width, int height) {
  std::unique_ptr<TargetPoolEntry> entry(
      new (std::nothrow) TargetPoolEntry{context, width, height, GL_RGBA8, 1, {}});
  if (!entry) return nullptr;
  if (!entry->target.Create(static_cast<GLuint>(width), static_cast<GLuint>(height), GL_RGBA8))
    return nullptr;  // a failed create has already released what it made
  try {
    Pool().push_back(entry.get());
  } catch (const std::bad_alloc&) {
    entry->target.Release();
    return nullptr;
  }
  return entry.release();
}

// GL names belong to the context that made them: in any other context the
// same numbers may name unrelated objects of the host or of another
// instance. The target's owners delete them only while their own context is
// current; released from anywhere else (a host moving instances between
// contexts, or no context at all) the names are dropped unreleased. Leaking
// one target is far better than deleting someone else's.
void FreeEntry(TargetPoolEntry* entry) {
  entry->target.Release();
  delete entry;
}

}  // namespace

bool AcquirePooledTarget(PoolHandle& handle, int width, int height) {
  const platform::GLContextHandle context = platform::CurrentGLContext();
  if (handle && Serves(*handle, context, width, height)) return true;
  ReleasePooledTarget(handle);
  if (!context || !DrawableSize(width, height)) return false;
  if (TargetPoolEntry* shared = FindShared(context, width, height)) {
    ++shared->references;
    handle = shared;
    return true;
  }
  handle = MakeEntry(context, width, height);
  return handle != nullptr;
}

void ReleasePooledTarget(PoolHandle& handle) {
  TargetPoolEntry* entry = std::exchange(handle, nullptr);
  if (!entry || --entry->references > 0) return;
  std::vector<TargetPoolEntry*>& pool = Pool();
  const auto found = std::find(pool.begin(), pool.end(), entry);
  if (found != pool.end()) pool.erase(found);
  FreeEntry(entry);
}

const std::vector<TargetPoolEntry*>& PooledTargets() { return Pool(); }

}  // namespace fx
