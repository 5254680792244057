/*
 * Finds the default plugin from where the running program lives and returns the first candidate
 * that is a regular file; when none is, it throws a message listing every path it tried.
 */
#include "host/PluginLocator.h"

#include "host/HostError.h"

#include <filesystem>
#include <vector>

namespace ffglhost {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginName = "Kyvi_Quorvelin.so";

std::vector<fs::path> DefaultCandidates() {
  std::error_code error;
  // Reading /proc/self/exe works only on Linux; on failure the list is empty and the message says
  // the program's path is unknown.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path folder = self.parent_path();
  // Tried in this order: a macro-given folder relative to the program's folder (with ".." parts
  // folded away), a sibling plugin folder, then the program's own folder.
  return {(folder / KYVI_PLUGINDIR_FROM_BINDIR / kPluginName).lexically_normal(),
          folder.parent_path() / "plugin" / kPluginName, folder / kPluginName};
}

}  // namespace

std::string DefaultPluginPath() {
  std::string looked;
  for (const fs::path& candidate : DefaultCandidates()) {
    std::error_code error;
    // The error_code overload makes an unreadable candidate count as missing instead of throwing.
    if (fs::is_regular_file(candidate, error)) return candidate.string();
    looked += (looked.empty() ? "" : ", ") + candidate.string();
  }
  if (looked.empty()) looked = "nowhere: this program's own path is unknown";
  throw HostError("the Kyvi Quorvelin plugin was not found (looked for " + looked +
                  "); install it there or name a plugin with --plugin");
}

std::string ChosenPluginPath(const std::optional<std::string>& named) {
  return named ? *named : DefaultPluginPath();
}

}  // namespace ffglhost
