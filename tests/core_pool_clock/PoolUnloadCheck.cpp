// Loads a library that uses the target pool, lets it make the pool, unloads
// it and exits. Built with the leak checker: memory the library leaves behind
// at unload is unreachable from then on, and the checker's report makes the
// exit status non-zero.
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s library\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  using Count = std::size_t (*)();
  const auto count = reinterpret_cast<Count>(dlsym(library, "KyviPooledTargetCount"));
  if (!count || count() != 0) return 3;
  if (dlclose(library) != 0) return 4;
  // Still mapped after dlclose means the unload this checks never happened.
  if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD)) {
    std::fprintf(stderr, "the library stayed loaded\n");
    return 5;
  }
  return 0;
}
