#include "fx/diagnostics/Diagnostics.h"

#include "ffgl/PluginInfo.h"

#include <cstring>
#include <string_view>

namespace fx {
namespace {

// The record's name field is 16 characters and need not be terminated.
std::string_view RegisteredPluginName() {
  const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
  if (!info) return {};
  const PluginInfoStruct& record = *info->GetPluginInfo();
  return std::string_view(record.PluginName, strnlen(record.PluginName, sizeof record.PluginName));
}

}  // namespace

Diagnostics::Diagnostics() : perfLog_(RegisteredPluginName()) {}

}  // namespace fx
