// The debris service FXBase holds.
#pragma once

#include "fx/debris/Debris.h"
