// Counts every heap allocation in the process, a loaded plugin's included
// (the plugin library resolves operator new through the executable). Linked
// into a benchmark, it replaces the global operator new and delete.
#pragma once

namespace bench {

// Allocations made so far; take the difference around the code measured.
long AllocationsSoFar();

}  // namespace bench
