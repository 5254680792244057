/*
 * Fills the host-facing information records from the constructor's arguments. The most recently
 * constructed record is remembered in a file-level pointer, which Registered() returns.
 */
#include "ffgl/PluginInfo.h"

namespace {
const CFFGLPluginInfo* registeredInfo = nullptr;

// Copies up to `size` characters, stopping after the first zero byte; the
// field is zero-padded and not terminated when the text fills it.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
  // Zeroing the whole field first pads any shorter text, and a null text leaves the field all
  // zero.
  for (std::size_t i = 0; i < N; ++i) field[i] = '\0';
  if (!text) return;
  // With N = 4 and text "ABCDE", the four bytes "ABCD" are copied and no terminator fits.
  for (std::size_t i = 0; i < N && text[i] != '\0'; ++i) field[i] = text[i];
}
}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name,
                                 FFUInt32 apiMajorVersion, FFUInt32 apiMinorVersion,
                                 FFUInt32 pluginMajorVersion, FFUInt32 pluginMinorVersion,
                                 FFUInt32 pluginType, const char* description, const char* about,
                                 FFUInt32 extendedDataSize, void* extendedData)
    : factory_(factory) {
  info_.APIMajorVersion = apiMajorVersion;
  info_.APIMinorVersion = apiMinorVersion;
  CopyField(info_.PluginUniqueID, uniqueId);
  CopyField(info_.PluginName, name);
  info_.PluginType = pluginType;
  extendedInfo_.PluginMajorVersion = pluginMajorVersion;
  extendedInfo_.PluginMinorVersion = pluginMinorVersion;
  // Null texts become empty strings, so a host reading these pointers never gets null.
  extendedInfo_.Description = description ? description : "";
  extendedInfo_.About = about ? about : "";
  extendedInfo_.FreeFrameExtendedDataSize = extendedDataSize;
  extendedInfo_.FreeFrameExtendedDataBlock = extendedData;
  registeredInfo = this;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered() { return registeredInfo; }
