// Keeps a render from destroying files: an output that is the input (the
// same file, also through links or another spelling of its path) is always
// refused, and an existing file is replaced only when the user said so
// (--overwrite), or answered yes when asked on a terminal.
#pragma once

#include "host/render/Options.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ffglrender {

class OutputGuard {
 public:
  // `input` is a file, a numbered pattern (every file of the sequence is
  // protected) or empty for none. `answers` is where a question's answer is
  // read from when the mode is Ask and it is a terminal; null for none.
  OutputGuard(Overwrite mode, const std::string& input, std::FILE* answers);

  // Checks the outputs named before rendering; asks once for all that exist.
  // Throws ffglhost::HostError naming the first refused file.
  void Claim(const std::vector<std::string>& paths);
  // For files named only while rendering (the frames of a sequence): never
  // asks; refuses the input, and an existing file unless replacing was
  // allowed. Throws ffglhost::HostError.
  void ClaimLate(const std::string& path) const;

  // Protects another file the render reads (a matte, a parameter file) or
  // every file of a numbered pattern, as the input is protected.
  void Protect(const std::string& input);

  // True when `path` is one of the input's files.
  bool IsInput(const std::string& path) const;

 private:
  Overwrite mode_;
  std::FILE* answers_;
  bool replaceAllowed_ = false;
  std::set<std::pair<unsigned long, unsigned long>> inputFiles_;  // device and inode
};

}  // namespace ffglrender
