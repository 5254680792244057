#include "Log.h"

#include "Platform.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace ffgl {
namespace {
std::atomic<void (*)(char*)> hostLog{nullptr};
}

void LogMessage(std::string_view text) {
  const std::string line(text);
  platform::DebugOutput(line.c_str());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void SetHostLogFunction(void (*log)(char*)) { hostLog.store(log); }
void (*HostLogFunction())(char*) { return hostLog.load(); }

}  // namespace ffgl
