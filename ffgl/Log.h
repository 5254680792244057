// The plugin's messages (shader compile and link errors, GL set-up failures)
// go to the debugger's output and to standard output, and also to the host's
// log function when the host installed one with SetLogCallback. Without one,
// nothing else changes. Logging never fails: a message that cannot be
// delivered somewhere is dropped there.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <string_view>

namespace ffgl {

void LogMessage(std::string_view text);

// Null removes the host's function; later messages reach only the debug
// output and standard output.
void SetHostLogFunction(void (*log)(char*));
void (*HostLogFunction())(char*);

}  // namespace ffgl
