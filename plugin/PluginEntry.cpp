// The library's identity as a host sees it, and the factory it uses to make
// Kyvi Quorvelin instances.
#include "ffgl/PluginInfo.h"
#include "effects/quorvelin/Orvo_Quorvelin.h"

#include <KyviVersion.h>

namespace {

FFResult CreateQuorvelin(CFFGLPlugin** instance) {
  if (!instance) return FF_FAIL;
  *instance = new Orvo_Quorvelin();
  return FF_SUCCESS;
}

// Filled when the library loads; lives as long as the library.
const CFFGLPluginInfo pluginInfo(CreateQuorvelin, "KV7Q", "Kyvi Quorvelin",
                                 2, 1,  // FFGL API 2.1
                                 KYVI_VERSION_MAJOR, KYVI_VERSION_MINOR,  // the project version
                                 FF_EFFECT, "", "");

}  // namespace
