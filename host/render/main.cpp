// ffgl-render: being written; this placeholder only reserves the target.
#include <cstdio>

int main() {
  std::fputs("ffgl-render: not built yet\n", stderr);
  return 1;
}
