// An output file written under a temporary name in its own folder and
// renamed to its final name only when complete, so a failure or an
// interruption never leaves a half-written file under the name the user
// asked for. Missing parent folders are made, and removed again with the
// temporary file when it is never committed (unless something else came
// into them).
#pragma once

#include <cstdio>
#include <string>

namespace ffglhost {

class PendingFile {
 public:
  // Creates the temporary file at once, so an unwritable path fails before
  // any rendering. Throws HostError.
  explicit PendingFile(std::string finalPath);
  ~PendingFile();  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& TemporaryPath() const { return temporaryPath_; }
  const std::string& FinalPath() const { return finalPath_; }
  // The open temporary file; null once closed.
  std::FILE* Stream() const { return stream_; }
  void CloseStream();
  // Closes and renames to the final path. Throws HostError.
  void Commit();

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  std::string madeFolder_;  // the outermost folder made for it; empty for none
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace ffglhost
