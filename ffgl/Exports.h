// The plugin's two exported entry points, as hosts resolve them by name.
#pragma once

#include "ffgl/FFGLTypes.h"

// The two entry points, with the signatures hosts resolve by name.
FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, void* instanceID);
using FFGLLogFunction = void (*)(char* text);
FFGL_EXPORT void FFGL_CALL SetLogCallback(FFGLLogFunction logFunction);
