/*
 * Times each of the eight pass groups with GL_TIME_ELAPSED queries. Each GL context has one set of
 * queries, kept in a reference-counted entry in a process-wide list and shared by every
 * FrameTimers on that context. BeginGroup closes the open query and opens the group's own.
 * FrameEnd closes the last query, waits for each pending result, adds it to the process totals,
 * and every 30 frames prints the per-frame means and clears the sums. Attach must find or make the
 * entry for the current context before any query call.
 */
#include "fx/diagnostics/FrameTimers.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace fx {
namespace {

// Sums run over this many frames and are printed as per-frame means: 45 ms over 30 frames prints
// 1.500.
constexpr std::uint32_t kFramesPerReport = 30;
constexpr const char* kReportFormat =
    "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n";

// Deliberately leaked, like the target pool: instances may leave during
// static destruction at process exit.
std::vector<PassTimerContext*>& Contexts() {
  static auto* const contexts = new std::vector<PassTimerContext*>();
  return *contexts;
}

bool& EnabledFlag() {
  // The variable is read once, on first use; SetPassTimersEnabled overrides it from then on.
  static bool enabled = platform::Environment("FX_PASS_TIMES").has_value();
  return enabled;
}

PassTimeTotals totals;
std::FILE* reportStream = nullptr;  // null = standard error

PassTimerContext* MakeContext(platform::GLContextHandle context) {
  // running -1 means no query is open; references start at 0 because Attach counts the first
  // owner.
  std::unique_ptr<PassTimerContext> entry(new (std::nothrow) PassTimerContext{context, {}, {}, -1, 0});
  if (!entry) return nullptr;
  // One call for the eight, so their names run in group order.
  GLuint names[kPassGroupCount] = {};
  glGenQueries(kPassGroupCount, names);
  for (int group = 0; group < kPassGroupCount; ++group) entry->queries[group] = ffgl::Query::Wrap(names[group]);
  try {
    Contexts().push_back(entry.get());
  } catch (const std::bad_alloc&) {
    // Returning here frees the entry as the unique_ptr leaves scope, so Attach fails and the frame
    // goes untimed.
    return nullptr;  // the owners delete the queries
  }
  return entry.release();
}

void Report() {
  double means[kPassGroupCount];
  for (int group = 0; group < kPassGroupCount; ++group)
    means[group] = totals.milliseconds[group] / static_cast<double>(kFramesPerReport);
  std::FILE* stream = reportStream ? reportStream : stderr;
  std::fprintf(stream, kReportFormat, means[0], means[1], means[2], means[3], means[4], means[5], means[6],
               means[7]);
  std::fflush(stream);
}

}  // namespace

bool FrameTimers::Attach() {
  const platform::GLContextHandle context = platform::CurrentGLContext();
  // When the current context has changed, the old entry is let go before the new context's entry
  // is found or made.
  if (entry_ && entry_->context == context) return true;
  Release();
  if (!context) return false;
  std::vector<PassTimerContext*>& contexts = Contexts();
  const auto found = std::find_if(contexts.begin(), contexts.end(),
                                  [context](const PassTimerContext* entry) { return entry->context == context; });
  // An entry already made by another instance on this context is shared rather than duplicated.
  entry_ = found != contexts.end() ? *found : MakeContext(context);
  if (!entry_) return false;
  ++entry_->references;
  return true;
}

void FrameTimers::BeginGroup(int group, bool draws) {
  if (!PassTimersEnabled() || !Attach()) return;
  PassTimerContext& entry = *entry_;
  // Only one elapsed-time query can be active at once, so the previous group's query closes even
  // when this group draws nothing.
  if (entry.running >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    entry.running = -1;
  }
  // A skipped group keeps pending false and adds nothing this frame.
  if (!draws || group < 0 || group >= kPassGroupCount || !entry.queries[group]) return;
  glBeginQuery(GL_TIME_ELAPSED, entry.queries[group].Name());
  entry.pending[group] = true;
  entry.running = group;
}

void FrameTimers::FrameEnd() {
  // The queries can only be read on the context they were made on; on any other context the frame
  // is neither read nor counted.
  if (!PassTimersEnabled() || !entry_ || platform::CurrentGLContext() != entry_->context) return;
  PassTimerContext& entry = *entry_;
  if (entry.running >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    entry.running = -1;
  }
  for (int group = 0; group < kPassGroupCount; ++group) {
    if (!entry.pending[group]) continue;
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT blocks until the GPU has the time, so this can stall the CPU at frame end.
    glGetQueryObjectui64v(entry.queries[group].Name(), GL_QUERY_RESULT, &nanoseconds);
    totals.milliseconds[group] += static_cast<double>(nanoseconds) / 1e6;
    entry.pending[group] = false;
  }
  ++totals.frames;
  // frames keeps counting across reports, so a report falls on each multiple of 30; only the
  // millisecond sums are cleared.
  if (totals.frames % kFramesPerReport != 0) return;
  Report();
  std::fill(std::begin(totals.milliseconds), std::end(totals.milliseconds), 0.0);
}

void FrameTimers::Release() {
  PassTimerContext* entry = std::exchange(entry_, nullptr);
  if (!entry) return;
  const bool current = platform::CurrentGLContext() == entry->context;
  // An open query can be ended only while its own context is current.
  if (current && entry->running >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    entry->running = -1;
  }
  // While other owners on the same context remain, the entry stays in the list.
  if (--entry->references > 0) return;
  std::vector<PassTimerContext*>& contexts = Contexts();
  contexts.erase(std::remove(contexts.begin(), contexts.end(), entry), contexts.end());
  delete entry;  // its owners delete the queries while their context is current, else drop them
}

bool PassTimersEnabled() { return EnabledFlag(); }
void SetPassTimersEnabled(bool enabled) { EnabledFlag() = enabled; }

const PassTimeTotals& CurrentPassTimeTotals() { return totals; }
void ResetPassTimeTotals() { totals = {}; }

void SetPassTimeReportStream(std::FILE* stream) { reportStream = stream; }

std::string FormatPassTimeReport(const double (&meanMilliseconds)[kPassGroupCount]) {
  char line[256];
  const int length = std::snprintf(line, sizeof line, kReportFormat, meanMilliseconds[0], meanMilliseconds[1],
                                   meanMilliseconds[2], meanMilliseconds[3], meanMilliseconds[4],
                                   meanMilliseconds[5], meanMilliseconds[6], meanMilliseconds[7]);
  if (length < 0) return {};
  // snprintf returns the length it wanted, so a longer line is cut to the 255 characters actually
  // written.
  return std::string(line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
}

int PassTimerContextCount() { return static_cast<int>(Contexts().size()); }

}  // namespace fx
