#include "bench/PassTimeTap.h"

#include <GL/glew.h>

#include <utility>
#include <vector>

namespace passtap {
namespace {

PFNGLGENQUERIESPROC realGenQueries;
PFNGLGETQUERYOBJECTUI64VPROC realGetQueryObjectui64v;
// index = group; later contexts append another eight, and may hand out the
// same names again, so the newest match is the one that counts.
std::vector<GLuint> groupQueries;
std::array<double, kGroups> totals{};

void GLAPIENTRY TapGenQueries(GLsizei count, GLuint* names) {
  realGenQueries(count, names);
  if (count == kGroups)
    for (GLsizei i = 0; i < count; ++i) groupQueries.push_back(names[i]);
}

void GLAPIENTRY TapGetQueryObjectui64v(GLuint query, GLenum name, GLuint64* value) {
  realGetQueryObjectui64v(query, name, value);
  if (name != GL_QUERY_RESULT) return;
  for (std::size_t i = groupQueries.size(); i-- > 0;)
    if (groupQueries[i] == query) {
      totals[i % kGroups] += static_cast<double>(*value) / 1e6;
      return;
    }
}

template <typename F>
void Swap(F& glewPointer, F& real, F tap) {
  if (glewPointer != tap) real = std::exchange(glewPointer, tap);
}

}  // namespace

void Install() {
  Swap(__glewGenQueries, realGenQueries, &TapGenQueries);
  Swap(__glewGetQueryObjectui64v, realGetQueryObjectui64v, &TapGetQueryObjectui64v);
}

const std::array<double, kGroups>& Totals() { return totals; }
void Reset() { totals.fill(0.0); }

}  // namespace passtap
