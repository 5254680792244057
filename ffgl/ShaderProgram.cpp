#include "ShaderProgram.h"

#include "Log.h"
#include "Platform.h"

#include <map>
#include <mutex>
#include <tuple>

namespace ffgl {
namespace {

struct CacheKey {
  const void* context;
  std::string vertex;
  std::string fragment;
  bool operator<(const CacheKey& other) const {
    return std::tie(context, vertex, fragment) < std::tie(other.context, other.vertex, other.fragment);
  }
};

struct CacheEntry {
  GLuint program = 0;
  int references = 0;
  std::uint64_t id = 0;  // users find their entry by this, never by address
  std::shared_ptr<const void*> uniformUser;
};

std::uint64_t nextEntryId = 1;

std::mutex cacheMutex;
std::map<CacheKey, CacheEntry>& Cache() {
  static std::map<CacheKey, CacheEntry> cache;
  return cache;
}

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::string log(static_cast<std::size_t>(length), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && log.back() == '\0') log.pop_back();
  return log;
}

GLuint CompileStage(GLenum stage, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  if (shader == 0) return 0;
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  const char* prefix = stage == GL_VERTEX_SHADER ? "Vertex Shader error: " : "Fragment Shader error: ";
  LogMessage(std::string(prefix) + InfoLog(shader, false) + "\n");
  glDeleteShader(shader);
  return 0;
}

GLuint Link(std::string_view vertexSource, std::string_view fragmentSource) {
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource);
  if (vertex == 0) return 0;
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    LogMessage("Fragment Shader error: " + InfoLog(program, true) + "\n");
    glDeleteProgram(program);
    program = 0;
  }
  return program;
}

}  // namespace

bool ShaderProgram::Compile(std::string_view vertexSource, std::string_view fragmentSource) {
  Release();
  const void* context = platform::CurrentGLContext();
  CacheKey key{context, std::string(vertexSource), std::string(fragmentSource)};
  std::lock_guard lock(cacheMutex);
  auto& cache = Cache();
  auto found = cache.find(key);
  if (found != cache.end() && glIsProgram(found->second.program) == GL_TRUE) {
    ++found->second.references;
  } else {
    // A cached name GL no longer knows (its context was torn down and a new
    // one happens to share the handle) is replaced, never reused.
    if (found != cache.end()) cache.erase(found);
    const GLuint program = Link(vertexSource, fragmentSource);
    if (program == 0) return false;
    found = cache.emplace(std::move(key),
                          CacheEntry{program, 1, nextEntryId++, std::make_shared<const void*>(nullptr)})
                .first;
  }
  program_ = found->second.program;
  entryId_ = found->second.id;
  uniformUser_ = found->second.uniformUser;
  return true;
}

void ShaderProgram::Release() {
  locations_.clear();
  if (program_ == 0) return;
  {
    std::lock_guard lock(cacheMutex);
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->second.id != entryId_) continue;
      if (--it->second.references <= 0) {
        // Only in the program's own context: anywhere else the number may
        // name another context's program, so it is dropped instead.
        if (it->first.context == platform::CurrentGLContext()) glDeleteProgram(it->second.program);
        cache.erase(it);
      }
      break;
    }
  }
  program_ = 0;
  entryId_ = 0;
  uniformUser_.reset();
}

bool ShaderProgram::ClaimUniforms(const void* user) const {
  if (!uniformUser_) return false;
  const bool mine = *uniformUser_ == user;
  *uniformUser_ = user;
  return mine;
}

GLint ShaderProgram::Location(std::string_view name) {
  if (program_ == 0) return -1;
  if (auto found = locations_.find(name); found != locations_.end()) return found->second;
  const GLint location = glGetUniformLocation(program_, std::string(name).c_str());
  locations_.emplace(std::string(name), location);
  return location;
}

void ShaderProgram::Set(std::string_view name, float value) {
  if (const GLint at = Location(name); at >= 0) glUniform1f(at, value);
}

void ShaderProgram::Set(std::string_view name, float x, float y) {
  if (const GLint at = Location(name); at >= 0) glUniform2f(at, x, y);
}

void ShaderProgram::Set(std::string_view name, float x, float y, float z, float w) {
  if (const GLint at = Location(name); at >= 0) glUniform4f(at, x, y, z, w);
}

void ShaderProgram::SetInt(std::string_view name, int value) {
  if (const GLint at = Location(name); at >= 0) glUniform1i(at, value);
}

std::size_t SharedProgramCount() {
  std::lock_guard lock(cacheMutex);
  return Cache().size();
}

}  // namespace ffgl
