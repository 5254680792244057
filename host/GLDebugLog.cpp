#include "host/GLDebugLog.h"

#include "host/HostGL.h"

#include <cstring>
#include <string_view>

namespace ffglhost {
namespace {

bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

void GLAPIENTRY OnDebugMessage(GLenum /*source*/, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                               GLsizei length, const GLchar* message, const void* user) {
  // Performance and portability hints are not errors; a host only cares
  // about calls that failed or were undefined.
  if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
  const std::string_view text = length >= 0 ? std::string_view(message, static_cast<std::size_t>(length))
                                            : std::string_view(message);
  auto* log = static_cast<GLDebugLog*>(const_cast<void*>(user));
  log->Record(std::string(type == GL_DEBUG_TYPE_ERROR ? "GL error: " : "GL undefined behaviour: ") +
              std::string(text));
}

}  // namespace

GLDebugLog::~GLDebugLog() = default;

void GLDebugLog::Install() {
  if (callbackInstalled_) return;
  // The core 4.3 entry point and KHR_debug's share a name on desktop GL.
  if (!glDebugMessageCallback || !glDebugMessageControl || !HasExtension("GL_KHR_debug")) return;
  glEnable(GL_DEBUG_OUTPUT);
  // Synchronous, so the message arrives inside the call that caused it and
  // on this thread.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
  glDebugMessageCallback(OnDebugMessage, this);
  callbackInstalled_ = true;
}

std::vector<std::string> GLDebugLog::Take() {
  const bool explained = !messages_.empty();
  for (int i = 0; i < 64; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    // With the callback on, every error also sets the flag; the flag adds
    // news only when no message explained it.
    if (!callbackInstalled_ || !explained)
      messages_.push_back(std::string("GL error flag left set: ") + GLErrorName(error));
  }
  std::vector<std::string> taken;
  taken.swap(messages_);
  return taken;
}

}  // namespace ffglhost
