/*
 * Writes a CSV trace. The constructor writes the header with one column per non-text parameter,
 * Row appends one frame, and Finish closes the file and reports any write failure. After Finish,
 * Row does nothing.
 */
#include "host/SoundTrace.h"

#include "host/HostError.h"

#include <cerrno>
#include <cstring>

namespace ffglhost {
namespace {

// A name as one CSV field: quoted when it holds a comma or a quote.
std::string Field(const std::string& name) {
  if (name.find_first_of(",\"") == std::string::npos) return name;
  std::string quoted = "\"";
  // Quotes inside are doubled, so a"b,c becomes "a""b,c".
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

SoundTrace::SoundTrace(const std::string& path, const std::vector<ParameterInfo>& table) : path_(path) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw HostError("cannot write the trace " + path + ": " + std::strerror(errno));
  std::fputs("time,tempo,bar_phase,level_db,level,low,mid,high,onset", file_);
  for (const ParameterInfo& p : table) {
    // column_ follows the table so that Row skips the same text parameters the header left out.
    column_.push_back(!p.IsText());
    if (!p.IsText()) std::fprintf(file_, ",%s", Field(p.name).c_str());
  }
  std::fputc('\n', file_);
}

SoundTrace::~SoundTrace() {
  if (file_) std::fclose(file_);
}

void SoundTrace::Row(double seconds, const SoundFeatures& f, const std::vector<float>& values) {
  if (!file_) return;
  std::fprintf(file_, "%.6f,%.3f,%.5f,%.2f,%.5f,%.5f,%.5f,%.5f,%.5f", seconds, f.bpm, f.barPhase, f.levelDb, f.level, f.low,
               f.mid, f.high, f.onset);
  for (std::size_t i = 0; i < values.size() && i < column_.size(); ++i)
    if (column_[i]) std::fprintf(file_, ",%.9g", values[i]);
  std::fputc('\n', file_);
}

void SoundTrace::Finish() {
  if (!file_) return;
  // ferror catches a failure in any earlier write, and fclose flushes the rest. file_ is cleared
  // before any throw, so the destructor does not close it again.
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed || !closed) throw HostError("cannot write the trace " + path_);
}

}  // namespace ffglhost
