// Counts every C heap allocation in the process: malloc, calloc, realloc
// and the aligned forms, from any library (FFmpeg, Mesa, the plugin) and
// operator new's own. Linked into a benchmark, it puts counting versions of
// those functions in front of the C library's, which they call. Meant for
// glibc, which allows replacing its allocator this way.
#pragma once

namespace bench {

// C allocations made so far; take the difference around the code measured.
long MallocsSoFar();

}  // namespace bench
