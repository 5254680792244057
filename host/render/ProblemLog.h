// Problems that do not stop a render: GL errors and GL state a plugin left
// changed, and FFmpeg's messages about damaged input. Each distinct one is
// printed once, as a warning naming the frame where it first showed.
#pragma once

#include <set>
#include <string>

namespace ffglhost {
struct CallReport;
}

namespace ffglrender {

class ProblemLog {
 public:
  void Add(const ffglhost::CallReport& report, int frame);
  // Takes the FFmpeg messages kept since the last call.
  void AddFFmpeg(int frame);
  int GlProblems() const { return glProblems_; }
  int DecodeProblems() const { return decodeProblems_; }

 private:
  void Report(const std::string& message, int frame);
  std::set<std::string> seen_;
  int glProblems_ = 0, decodeProblems_ = 0;
};

}  // namespace ffglrender
