// A --trace CSV as the tests read it: one row a frame, columns by name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kyvitest {

struct Trace {
  std::vector<std::string> columns;
  std::vector<std::vector<double>> rows;
  // The whole column; a test fails (and an empty column comes back) when
  // there is no such column.
  std::vector<double> Column(const std::string& name) const;
};

// Fails the test when the file cannot be read or a row is not all numbers.
Trace ReadTrace(const std::string& path);

// A sound for the tests, made with the ffmpeg command from an aevalsrc
// expression in t: mono, 44.1 kHz, `seconds` long, as WAV.
void MakeSound(const std::string& path, const std::string& expression, double seconds);

// Clicks that die away in a few milliseconds, one each beat at `bpm` from 0.
std::string ClickExpression(double bpm);

}  // namespace kyvitest
