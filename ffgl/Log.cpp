#include "ffgl/Log.h"

#include "platform/Platform.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace ffgl {
namespace {
std::atomic<void (*)(char*)> hostLog{nullptr};
}

void LogMessage(std::string_view text) {
  // A copy the host may read (and, by the callback's signature, write);
  // it lives until the host's function has returned.
  std::string line(text);
  platform::DebugOutput(line.c_str());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (auto* log = hostLog.load()) log(line.data());
}

void SetHostLogFunction(void (*log)(char*)) { hostLog.store(log); }
void (*HostLogFunction())(char*) { return hostLog.load(); }

}  // namespace ffgl
