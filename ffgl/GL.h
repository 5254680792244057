// One include for OpenGL: GLEW's loader declares every entry point we use.
#pragma once
#include <GL/glew.h>
