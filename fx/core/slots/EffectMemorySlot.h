// The effect memory FXBase holds: the service in fx/memory.
#pragma once

#include "fx/memory/EffectMemory.h"
