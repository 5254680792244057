// One FFGL 2 plugin library, loaded the way a host loads it: the library is
// opened, its records read and checked, the plugin initialised and its
// parameter table read. Destroying it de-initialises and unloads.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/ParameterInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace ffglhost {

struct PluginIdentity {
  std::string uniqueId;  // four characters
  std::string name;
  FFUInt32 apiMajor = 0, apiMinor = 0;
  FFUInt32 type = 0;  // FF_EFFECT, FF_SOURCE or FF_MIXER
  FFUInt32 versionMajor = 0, versionMinor = 0;
  std::string description, about;
};

class PluginLibrary {
 public:
  // Throws HostError (one line: the path and what is wrong) when the file
  // cannot be loaded, has no plugMain, is not an FFGL 2 effect or fails to
  // initialise.
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const std::string& Path() const { return path_; }
  const PluginIdentity& Identity() const { return identity_; }
  const std::vector<ParameterInfo>& Parameters() const { return parameters_; }
  // By name, else by display name; null when neither matches.
  const ParameterInfo* FindParameter(std::string_view name) const;
  // GET_PLUGIN_CAPS.
  FFUInt32 Capability(FFUInt32 capability) const;

  // A raw plugMain call, for callers that need the interface itself.
  FFMixed Call(FFUInt32 code, FFMixed input, void* instance = nullptr) const;
  FFMixed Call(FFUInt32 code, FFUInt32 input, void* instance = nullptr) const;
  FFMixed CallWith(FFUInt32 code, const void* input, void* instance = nullptr) const;

  // Text the plugin sent through the log callback, oldest first (all plugins).
  static std::vector<std::string> LogMessages();

 private:
  using PlugMain = FFMixed (*)(FFUInt32, FFMixed, void*);
  void Open();
  void ReadIdentity();
  void Initialise();

  std::string path_;
  void* handle_ = nullptr;
  PlugMain plugMain_ = nullptr;
  bool initialised_ = false;
  PluginIdentity identity_;
  std::vector<ParameterInfo> parameters_;
};

}  // namespace ffglhost
