/*
 * Puts counting versions of the C allocation functions in front of glibc's by forwarding each to
 * its __libc_ counterpart after bumping one shared atomic counter, which MallocsSoFar reads. free
 * only forwards, so the count only grows.
 */
#include "bench/MallocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* p);
}

namespace {
// Relaxed order is enough because the counter orders no other memory; increments from concurrent
// threads are still never lost.
std::atomic<long> mallocs{0};
void Count() { mallocs.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Count();
  return __libc_calloc(count, size);
}

// Growing or moving a block is an allocation as far as the frame loop goes.
void* realloc(void* p, std::size_t size) {
  // A zero size is left uncounted, treated as releasing the block rather than allocating.
  if (size) Count();
  return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(std::size_t alignment, std::size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // Bad alignments are rejected before counting, so they never add to the total; on 64-bit, 24
  // fails as not a power of two.
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(alignment, size);
  // The failed attempt has already been counted, and *out is left unwritten.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(std::size_t size) {
  Count();
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
  Count();
  return __libc_pvalloc(size);
}

}  // extern "C"

namespace bench {

long MallocsSoFar() { return mallocs.load(std::memory_order_relaxed); }

}  // namespace bench
