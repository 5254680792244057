#include "ffgl/ShaderProgram.h"

#include "ffgl/GLObject.h"
#include "ffgl/Log.h"
#include "platform/Platform.h"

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
  // Deleted by the last user's release only while its context is current;
  // released elsewhere the name is dropped (see GLObject.h).
  Program program;
  int references = 0;
  std::uint64_t id = 0;  // users find their entry by this, never by address
  std::shared_ptr<UniformUse> uniformUse;
};

std::uint64_t nextEntryId = 1;

std::mutex cacheMutex;
using CacheMap = std::map<CacheKey, CacheEntry>;

// At unload whatever is still cached is forgotten without a GL call: the GL
// library may be finishing too, and the programs go with their contexts.
struct ProgramCache {
  CacheMap entries;
  ProgramCache() = default;
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;
  ~ProgramCache() {
    for (auto& [key, entry] : entries) (void)entry.program.Drop();
  }
};

CacheMap& Cache() {
  static ProgramCache cache;
  return cache.entries;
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

// Empty when the stage does not compile (the log says why).
Shader CompileStage(GLenum stage, std::string_view source) {
  Shader shader = Shader::Wrap(glCreateShader(stage));
  if (!shader) return shader;
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader.Name(), 1, &text, &length);
  glCompileShader(shader.Name());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.Name(), GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  const char* prefix = stage == GL_VERTEX_SHADER ? "Vertex Shader error: " : "Fragment Shader error: ";
  LogMessage(std::string(prefix) + InfoLog(shader.Name(), false) + "\n");
  return {};
}

// The shader objects go as soon as the program is linked; empty on a failure.
Program Link(std::string_view vertexSource, std::string_view fragmentSource) {
  const Shader vertex = CompileStage(GL_VERTEX_SHADER, vertexSource);
  if (!vertex) return {};
  const Shader fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  if (!fragment) return {};
  Program program = Program::Generate();
  if (!program) return program;
  glAttachShader(program.Name(), vertex.Name());
  glAttachShader(program.Name(), fragment.Name());
  glLinkProgram(program.Name());
  glDetachShader(program.Name(), vertex.Name());
  glDetachShader(program.Name(), fragment.Name());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.Name(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    LogMessage("Fragment Shader error: " + InfoLog(program.Name(), true) + "\n");
    return {};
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
  if (found != cache.end() && glIsProgram(found->second.program.Name()) == GL_TRUE) {
    ++found->second.references;
  } else {
    // A cached name GL no longer knows (its context was torn down and a new
    // one happens to share the handle) is replaced, never reused, and never
    // deleted: the number may name someone else's object by now.
    if (found != cache.end()) {
      (void)found->second.program.Drop();
      cache.erase(found);
    }
    Program program = Link(vertexSource, fragmentSource);
    if (!program) return false;
    found = cache.emplace(std::move(key), CacheEntry{std::move(program), 1, nextEntryId++,
                                                     std::make_shared<UniformUse>()})
                .first;
  }
  program_ = found->second.program.Name();
  entryId_ = found->second.id;
  uniformUse_ = found->second.uniformUse;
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
      if (--it->second.references <= 0) cache.erase(it);  // the owner deletes or drops it
      break;
    }
  }
  program_ = 0;
  entryId_ = 0;
  uniformUse_.reset();
}

bool ShaderProgram::ClaimUniforms(std::uint64_t& seen) const {
  if (!uniformUse_) return false;
  if (uniformUse_->user != this) {
    uniformUse_->user = this;
    ++uniformUse_->handovers;
  }
  const bool current = seen == uniformUse_->handovers;
  seen = uniformUse_->handovers;
  return current;
}

void ShaderProgram::SetSamplerUnit(std::string_view sampler, GLint unit) {
  const GLint location = Location(sampler);
  if (location < 0) return;
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  Use();
  glUniform1i(location, unit);
  glUseProgram(static_cast<GLuint>(previous));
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
