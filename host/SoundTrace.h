// --trace FILE.csv: one row a frame of what the host heard and sent, for a
// person checking what moved when, and for tests:
//   time,tempo,bar_phase,level_db,level,low,mid,high,onset,<every parameter>
// Parameters that hold text have no column.
#pragma once

#include "host/ParameterInfo.h"
#include "host/SoundFeatures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ffglhost {

class SoundTrace {
 public:
  // Creates (or replaces) the file and writes the header. Throws HostError
  // when it cannot be created.
  SoundTrace(const std::string& path, const std::vector<ParameterInfo>& table);
  ~SoundTrace();
  SoundTrace(const SoundTrace&) = delete;
  SoundTrace& operator=(const SoundTrace&) = delete;

  // One frame: host time, features, and `values` (every parameter's value
  // sent, in table order). Allocates nothing.
  void Row(double seconds, const SoundFeatures& features, const std::vector<float>& values);
  // Flushes and closes; throws HostError when anything failed to be written.
  void Finish();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<bool> column_;  // table entries with a column
};

}  // namespace ffglhost
