/*
 * Reads comma-separated traces: the first line names the columns and each following line is parsed
 * as a row of doubles. Problems are reported with ADD_FAILURE, so the test goes on with whatever
 * was read. MakeSound has ffmpeg render an aevalsrc expression to an audio file, and
 * ClickExpression builds such an expression as a click on every beat.
 */
#include "tests/support/TraceFile.h"

#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kyvitest {
namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  // With getline, a trailing comma yields no empty last field, and an empty line yields no fields
  // at all.
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

}  // namespace

std::vector<double> Trace::Column(const std::string& name) const {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c] != name) continue;
    std::vector<double> values;
    for (const auto& row : rows) values.push_back(row[c]);
    return values;
  }
  ADD_FAILURE() << "the trace has no column " << name;
  return {};
}

Trace ReadTrace(const std::string& path) {
  Trace trace;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) {
    ADD_FAILURE() << "no trace in " << path;
    return trace;
  }
  trace.columns = Split(line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    for (const std::string& field : Split(line)) {
      std::size_t used = 0;
      // stod throws on a field with no number at all; `used` catches trailing text such as "1.5x".
      row.push_back(std::stod(field, &used));
      if (used != field.size()) ADD_FAILURE() << "not a number in " << path << ": " << line;
    }
    // A row with the wrong field count is reported but still kept.
    if (row.size() != trace.columns.size()) ADD_FAILURE() << "a row of " << row.size() << " fields in " << path << ": " << line;
    trace.rows.push_back(std::move(row));
  }
  return trace;
}

void MakeSound(const std::string& path, const std::string& expression, double seconds) {
  const CommandResult made = RunCommand({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "aevalsrc=" + expression + ":s=44100:d=" + std::to_string(seconds), path});
  // ASSERT_EQ returns from this void function when ffmpeg fails, and ffmpeg's error output is
  // shown.
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

std::string ClickExpression(double bpm) {
  std::ostringstream e;
  e.precision(10);
  // The envelope decays from the start of each beat, whose period is 60 / bpm seconds (0.5 s at
  // 120 bpm). The comma is escaped for ffmpeg's filter syntax.
  e << "0.8*exp(-mod(t\\," << 60.0 / bpm << ")*300)*sin(2*PI*1500*t)";
  return e.str();
}

}  // namespace kyvitest
