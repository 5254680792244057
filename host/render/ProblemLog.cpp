/*
 * Counts GL and FFmpeg problems by kind and prints each distinct message once, keyed on its exact
 * text. The counts include repeats; only the printing is deduplicated.
 */
#include "host/render/ProblemLog.h"

#include "host/PluginInstance.h"
#include "host/FFmpegUtil.h"

#include <cstdio>

namespace ffglrender {

void ProblemLog::Add(const ffglhost::CallReport& report, int frame) {
  for (const std::string& e : report.glErrors) {
    ++glProblems_;
    Report(e, frame);
  }
  for (const std::string& c : report.stateChanges) {
    ++glProblems_;
    Report("GL state not restored: " + c, frame);
  }
}

void ProblemLog::AddFFmpeg(int frame) {
  for (const std::string& message : ffglhost::TakeFFmpegMessages()) {
    ++decodeProblems_;
    Report(message, frame);
  }
}

void ProblemLog::Report(const std::string& message, int frame) {
  // insert().second is false for text already seen.
  if (seen_.insert(message).second) std::fprintf(stderr, "ffgl-render: warning: frame %d: %s\n", frame, message.c_str());
}

}  // namespace ffglrender
