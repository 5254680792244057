#include "host/PluginLocator.h"

#include "host/HostError.h"

#include <filesystem>
#include <vector>

namespace ffglhost {
namespace fs = std::filesystem;

std::string DefaultPluginPath() {
  constexpr const char* kName = "Kyvi_Quorvelin.so";
  std::vector<fs::path> candidates;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // build/host/ffgl-render -> build/plugin/Kyvi_Quorvelin.so, or side by side.
    candidates.push_back(self.parent_path().parent_path() / "plugin" / kName);
    candidates.push_back(self.parent_path() / kName);
  }
#ifdef KYVI_DEFAULT_PLUGIN
  candidates.emplace_back(KYVI_DEFAULT_PLUGIN);
#endif
  std::string looked;
  for (const fs::path& candidate : candidates) {
    if (fs::is_regular_file(candidate, error)) return candidate.string();
    looked += (looked.empty() ? "" : ", ") + candidate.string();
  }
  throw HostError("the Kyvi Quorvelin plugin is not built (looked for " + looked +
                            "); build it or name a plugin with --plugin");
}

}  // namespace ffglhost
