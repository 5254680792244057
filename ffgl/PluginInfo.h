// The plugin's identity: the information and extended information records a
// host reads first, plus the factory that makes instances. One static
// CFFGLPluginInfo per library registers itself at load time.
#pragma once

#include "ffgl/CFFGLPlugin.h"
#include "ffgl/FFGLTypes.h"

using PluginFactory = FFResult (*)(CFFGLPlugin** instance);

class CFFGLPluginInfo {
 public:
  CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name,
                  FFUInt32 apiMajorVersion, FFUInt32 apiMinorVersion, FFUInt32 pluginMajorVersion,
                  FFUInt32 pluginMinorVersion, FFUInt32 pluginType, const char* description,
                  const char* about, FFUInt32 extendedDataSize = 0, void* extendedData = nullptr);
  CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
  CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

  const PluginInfoStruct* GetPluginInfo() const { return &info_; }
  const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo_; }
  PluginFactory GetFactory() const { return factory_; }

  // The record registered by this library, or null when there is none.
  static const CFFGLPluginInfo* Registered();

 private:
  PluginFactory factory_;
  PluginInfoStruct info_{};
  PluginExtendedInfoStruct extendedInfo_{};
};
