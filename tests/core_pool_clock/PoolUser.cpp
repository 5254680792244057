// A library that uses the target pool, loaded and unloaded as a host loads and
// unloads the plugin.
#include "fx/gpu/TargetPool.h"

#include <cstddef>

extern "C" __attribute__((visibility("default"))) std::size_t KyviPooledTargetCount() {
  return fx::PooledTargets().size();
}
