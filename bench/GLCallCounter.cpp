/*
 * Counts GL calls by name between Start and Stop along two routes. For entry points GLEW loads,
 * Install replaces GLEW's function pointers with the Count* wrappers and keeps the previous
 * pointers to forward to. For OpenGL 1.1 entry points, the extern "C" definitions below are chosen
 * by the dynamic linker and forward to the next definition, found with dlsym(RTLD_NEXT). Both
 * routes go through Tally, which records nothing unless Start has set counting. Counts and Total
 * read the tallies, and glDrawArrays can also time each draw while TimeDraws is on.
 */
#include "bench/GLCallCounter.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace glcount {
namespace {

// Each value indexes both counts and kNames, and kCount, kept last, sizes both arrays; a new
// function needs an entry here and a name at the same position in kNames.
enum Fn {
  kActiveTexture, kBindFramebuffer, kUseProgram, kUniform1f, kUniform2f, kUniform4f, kUniform1i,
  kBindVertexArray, kClearBufferfv, kGetUniformLocation, kIsProgram, kGetUniformfv,
  kViewport, kBindTexture, kDrawArrays, kGetIntegerv, kGetFloatv, kClearColor, kClear, kGetError,
  kIsTexture, kCount
};
// Same order as Fn, so kNames[kBindTexture] is "glBindTexture"; a mismatch would report counts
// under the wrong names.
constexpr std::array<const char*, kCount> kNames = {
    "glActiveTexture", "glBindFramebuffer", "glUseProgram", "glUniform1f", "glUniform2f", "glUniform4f",
    "glUniform1i", "glBindVertexArray", "glClearBufferfv", "glGetUniformLocation", "glIsProgram",
    "glGetUniformfv", "glViewport", "glBindTexture", "glDrawArrays", "glGetIntegerv", "glGetFloatv",
    "glClearColor", "glClear", "glGetError", "glIsTexture"};

// Per-function tallies, zeroed by Start; counting gates every update, so calls outside Start and
// Stop leave them unchanged.
std::array<long, kCount> counts{};
bool counting = false;

// Read from GLCOUNT_TRACE at each Start; while set, every counted call prints its name to stderr.
bool trace = false;
bool timeDraws = false;
// One (program current at the draw, milliseconds) pair per timed draw, in call order; appended
// only while both counting and timeDraws are set.
std::vector<std::pair<unsigned, double>> drawTimes;

void Tally(Fn fn) {
  if (!counting) return;
  ++counts[fn];
  if (trace) std::fprintf(stderr, "%s\n", kNames[fn]);
}

// RTLD_NEXT looks up the definition after this object in the search order, so the wrappers reach
// the real library instead of calling themselves.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Each holds the pointer GLEW had before Swap replaced it; the wrappers forward through these.
PFNGLACTIVETEXTUREPROC realActiveTexture;
PFNGLBINDFRAMEBUFFERPROC realBindFramebuffer;
PFNGLUSEPROGRAMPROC realUseProgram;
PFNGLUNIFORM1FPROC realUniform1f;
PFNGLUNIFORM2FPROC realUniform2f;
PFNGLUNIFORM4FPROC realUniform4f;
PFNGLUNIFORM1IPROC realUniform1i;
PFNGLBINDVERTEXARRAYPROC realBindVertexArray;
PFNGLCLEARBUFFERFVPROC realClearBufferfv;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation;
PFNGLISPROGRAMPROC realIsProgram;
PFNGLGETUNIFORMFVPROC realGetUniformfv;

void GLAPIENTRY CountActiveTexture(GLenum unit) {
  Tally(kActiveTexture);
  // Prints the unit as an index: GL_TEXTURE0 + 3 prints "unit 3".
  if (trace && counting) std::fprintf(stderr, "  unit %u\n", unit - GL_TEXTURE0);
  realActiveTexture(unit);
}
void GLAPIENTRY CountBindFramebuffer(GLenum target, GLuint fb) { Tally(kBindFramebuffer); realBindFramebuffer(target, fb); }
void GLAPIENTRY CountUseProgram(GLuint program) { Tally(kUseProgram); realUseProgram(program); }
void GLAPIENTRY CountUniform1f(GLint at, GLfloat x) { Tally(kUniform1f); realUniform1f(at, x); }
void GLAPIENTRY CountUniform2f(GLint at, GLfloat x, GLfloat y) { Tally(kUniform2f); realUniform2f(at, x, y); }
void GLAPIENTRY CountUniform4f(GLint at, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  Tally(kUniform4f);
  realUniform4f(at, x, y, z, w);
}
void GLAPIENTRY CountUniform1i(GLint at, GLint x) { Tally(kUniform1i); realUniform1i(at, x); }
void GLAPIENTRY CountBindVertexArray(GLuint array) { Tally(kBindVertexArray); realBindVertexArray(array); }
void GLAPIENTRY CountClearBufferfv(GLenum buffer, GLint drawBuffer, const GLfloat* value) {
  Tally(kClearBufferfv);
  realClearBufferfv(buffer, drawBuffer, value);
}
GLint GLAPIENTRY CountGetUniformLocation(GLuint program, const GLchar* name) {
  Tally(kGetUniformLocation);
  return realGetUniformLocation(program, name);
}
GLboolean GLAPIENTRY CountIsProgram(GLuint program) { Tally(kIsProgram); return realIsProgram(program); }
void GLAPIENTRY CountGetUniformfv(GLuint program, GLint at, GLfloat* out) {
  Tally(kGetUniformfv);
  realGetUniformfv(program, at, out);
}

// GLEW may be initialised again (a new host or plugin), which puts its own
// pointers back; each call swaps in the counters wherever they are missing.
template <typename F>
void Swap(F& glewPointer, F& real, F counter) {
  // Skipping a pointer that already is the counter keeps real from being overwritten with the
  // counter itself, which would make every forwarded call recurse without end.
  if (glewPointer != counter) real = std::exchange(glewPointer, counter);
}

}  // namespace

// Can be called again after each GLEW initialisation: only pointers GLEW has put back are swapped,
// and the rest keep their saved real pointers.
void Install() {
  Swap(__glewActiveTexture, realActiveTexture, &CountActiveTexture);
  Swap(__glewBindFramebuffer, realBindFramebuffer, &CountBindFramebuffer);
  Swap(__glewUseProgram, realUseProgram, &CountUseProgram);
  Swap(__glewUniform1f, realUniform1f, &CountUniform1f);
  Swap(__glewUniform2f, realUniform2f, &CountUniform2f);
  Swap(__glewUniform4f, realUniform4f, &CountUniform4f);
  Swap(__glewUniform1i, realUniform1i, &CountUniform1i);
  Swap(__glewBindVertexArray, realBindVertexArray, &CountBindVertexArray);
  Swap(__glewClearBufferfv, realClearBufferfv, &CountClearBufferfv);
  Swap(__glewGetUniformLocation, realGetUniformLocation, &CountGetUniformLocation);
  Swap(__glewIsProgram, realIsProgram, &CountIsProgram);
  Swap(__glewGetUniformfv, realGetUniformfv, &CountGetUniformfv);
}

void TimeDraws(bool on) { timeDraws = on; }
std::vector<std::pair<unsigned, double>> DrawTimes() { return drawTimes; }

// Clears the previous run's counts and draw times before enabling counting, so each Start begins
// from zero.
void Start() {
  trace = std::getenv("GLCOUNT_TRACE") != nullptr;
  counts.fill(0);
  drawTimes.clear();
  counting = true;
}

void Stop() { counting = false; }

// Only functions called at least once are listed, sorted by count descending; std::sort is not
// stable, so the order of equal counts is unspecified.
std::vector<std::pair<std::string, long>> Counts() {
  std::vector<std::pair<std::string, long>> out;
  for (int i = 0; i < kCount; ++i)
    if (counts[static_cast<std::size_t>(i)] > 0) out.emplace_back(kNames[static_cast<std::size_t>(i)], counts[static_cast<std::size_t>(i)]);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

long Total() {
  long total = 0;
  for (long count : counts) total += count;
  return total;
}

}  // namespace glcount

// The OpenGL 1.1 entry points, as the plugin calls them.
extern "C" {

// The real pointer is looked up once, on the first call, and reused; Tally returns at once when
// counting is off.
__attribute__((visibility("default"))) void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
  glcount::Tally(glcount::kViewport);
  real(x, y, width, height);
}

__attribute__((visibility("default"))) void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLenum, GLuint)>("glBindTexture");
  glcount::Tally(glcount::kBindTexture);
  real(target, texture);
}

__attribute__((visibility("default"))) void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  glcount::Tally(glcount::kDrawArrays);
  // Without timing, the draw is forwarded directly and the process is not serialised.
  if (!glcount::counting || !glcount::timeDraws) {
    real(mode, first, count);
    return;
  }
  // Calls the real glGetIntegerv instead of the wrapper below, so looking up the program is not
  // tallied as a glGetIntegerv call.
  static auto realGetIntegerv = glcount::Next<void(GLAPIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
  GLint program = 0;
  realGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // GLCOUNT_CPU_TIME: the process's CPU time instead of the wall time. On
  // a software renderer that is the draw's work, whatever else the machine
  // runs meanwhile.
  static const bool cpuTime = std::getenv("GLCOUNT_CPU_TIME") != nullptr;
  // Milliseconds from either clock; for CPU time, tv_sec 2 and tv_nsec 500000 give 2000.5.
  const auto now = [] {
    if (!cpuTime) return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1.0e3 * static_cast<double>(t.tv_sec) + 1.0e-6 * static_cast<double>(t.tv_nsec);
  };
  // Finishing earlier work first keeps it out of the timed span; the second glFinish waits for
  // this draw to complete, so the difference is the draw's own cost.
  glFinish();
  const double start = now();
  real(mode, first, count);
  glFinish();
  // GL_CURRENT_PROGRAM gives 0 when no program is in use, so such draws are recorded under program
  // 0.
  glcount::drawTimes.emplace_back(static_cast<unsigned>(program), now() - start);
}

__attribute__((visibility("default"))) void GLAPIENTRY glGetIntegerv(GLenum name, GLint* out) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
  glcount::Tally(glcount::kGetIntegerv);
  real(name, out);
}

__attribute__((visibility("default"))) void GLAPIENTRY glGetFloatv(GLenum name, GLfloat* out) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLenum, GLfloat*)>("glGetFloatv");
  glcount::Tally(glcount::kGetFloatv);
  real(name, out);
}

__attribute__((visibility("default"))) void GLAPIENTRY glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
  glcount::Tally(glcount::kClearColor);
  real(r, g, b, a);
}

__attribute__((visibility("default"))) void GLAPIENTRY glClear(GLbitfield mask) {
  static auto real = glcount::Next<void(GLAPIENTRY*)(GLbitfield)>("glClear");
  glcount::Tally(glcount::kClear);
  real(mask);
}

__attribute__((visibility("default"))) GLenum GLAPIENTRY glGetError() {
  static auto real = glcount::Next<GLenum(GLAPIENTRY*)()>("glGetError");
  glcount::Tally(glcount::kGetError);
  return real();
}

__attribute__((visibility("default"))) GLboolean GLAPIENTRY glIsTexture(GLuint texture) {
  static auto real = glcount::Next<GLboolean(GLAPIENTRY*)(GLuint)>("glIsTexture");
  glcount::Tally(glcount::kIsTexture);
  return real(texture);
}

}  // extern "C"
