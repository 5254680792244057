// The plugin's only messages (shader compile and link errors) go to the
// debugger's output and to standard output. The host's log callback is kept
// but nothing relies on it.
#pragma once

#include "FFGLTypes.h"

#include <string_view>

namespace ffgl {

void LogMessage(std::string_view text);

void SetHostLogFunction(void (*log)(char*));
void (*HostLogFunction())(char*);

}  // namespace ffgl
