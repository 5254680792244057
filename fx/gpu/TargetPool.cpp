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

// Set once the pool has been torn down at unload. A plain flag without a
// destructor, so it can still be read afterwards.
bool poolClosed = false;

// The pool lives as long as the library. When the library is unloaded (or
// the process ends), what is still pooled belongs to instances the host never
// deinstantiated: the entries' memory is freed but their GL names are
// dropped, never deleted, since no context need be current then and the
// driver may already be gone. Instances destroyed later in the same static
// destruction find the pool closed and only empty their handles.
struct PoolStorage {
  std::vector<TargetPoolEntry*> entries;
  PoolStorage() = default;
  PoolStorage(const PoolStorage&) = delete;
  PoolStorage& operator=(const PoolStorage&) = delete;
  ~PoolStorage() {
    for (TargetPoolEntry* entry : entries) {
      entry->target.Drop();  // so that its destructor makes no GL call
      delete entry;
    }
    entries.clear();
    poolClosed = true;
  }
};

std::vector<TargetPoolEntry*>& Pool() {
  static PoolStorage storage;
  return storage.entries;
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
  if (!poolClosed && handle && Serves(*handle, context, width, height)) return true;
  ReleasePooledTarget(handle);
  if (poolClosed || !context || !DrawableSize(width, height)) return false;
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
  if (poolClosed || !entry || --entry->references > 0) return;  // a closed pool freed the entry already
  std::vector<TargetPoolEntry*>& pool = Pool();
  const auto found = std::find(pool.begin(), pool.end(), entry);
  if (found != pool.end()) pool.erase(found);
  FreeEntry(entry);
}

const std::vector<TargetPoolEntry*>& PooledTargets() { return Pool(); }

}  // namespace fx
