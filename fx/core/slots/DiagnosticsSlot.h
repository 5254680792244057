// The diagnostics FXBase holds: pass timers and the performance log.
#pragma once

#include "fx/diagnostics/Diagnostics.h"
