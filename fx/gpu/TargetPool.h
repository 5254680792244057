// Process-wide, reference-counted RGBA8 render targets keyed by GL context and
// size. The full-size targets a frame needs only for the length of one call are
// large; every instance drawing at the same size in the same context shares one
// instead of each holding its own. Users clear a pooled target before drawing
// and never expect its contents to survive to the next call.
//
// No lock: the host makes one plugin call at a time.
//
// At unload the pool frees the memory of whatever is still pooled without a
// GL call (the names are dropped); handles released after that are only
// emptied, and no target is handed out any more.
#pragma once

#include "platform/Platform.h"
#include "fx/gpu/RenderTarget.h"

#include <vector>

namespace fx {

struct TargetPoolEntry {
  platform::GLContextHandle context;  // compared for identity
  int width;
  int height;
  GLenum format;  // always GL_RGBA8
  int references;  // 1 when made
  RenderTarget target;
};

using PoolHandle = TargetPoolEntry*;  // nullptr = none

// Points the handle at a target of the given size in the current context,
// sharing an existing one when there is one. Returns false with the handle
// empty when no context is current, the size is not a drawable picture size,
// or the target cannot be made. Keeping the same size in the same context is
// free: nothing is looked up or made.
bool AcquirePooledTarget(PoolHandle& handle, int width, int height);

// Empties the handle; the last user of an entry frees it.
void ReleasePooledTarget(PoolHandle& handle);

// The process-wide sequence, for tests and diagnostics; not after unload.
const std::vector<TargetPoolEntry*>& PooledTargets();

}  // namespace fx
