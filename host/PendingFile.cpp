#include "host/PendingFile.h"

#include "host/HostError.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ffglhost {
namespace fs = std::filesystem;

namespace {

// Makes the missing folders above `file`; returns the outermost one it made
// (empty when none was missing).
fs::path MakeParentFolders(const fs::path& file) {
  const fs::path parent = file.parent_path();
  if (parent.empty()) return {};
  std::error_code error;
  fs::path outermost;
  for (fs::path folder = parent; !folder.empty() && !fs::exists(folder, error); folder = folder.parent_path()) {
    outermost = folder;
    if (folder == folder.parent_path()) break;
  }
  fs::create_directories(parent, error);
  if (error) throw HostError("cannot create the folder " + parent.string() + " for " + file.string() + ": " + error.message());
  return outermost;
}

}  // namespace

PendingFile::PendingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  const fs::path final(finalPath_);
  if (final.filename().empty()) throw HostError("the output path " + finalPath_ + " names a folder, not a file");
  madeFolder_ = MakeParentFolders(final).string();
  std::error_code ignored;
  if (fs::is_directory(final, ignored)) throw HostError("cannot write " + finalPath_ + ": it is a folder");
  // Hidden, in the same folder (so the final rename cannot cross file
  // systems), and unique to this process.
  temporaryPath_ = (final.parent_path() / ("." + final.filename().string() + ".partial-" + std::to_string(getpid()))).string();
  stream_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (!stream_) throw HostError("cannot write " + finalPath_ + ": " + std::strerror(errno));
}

PendingFile::~PendingFile() {
  CloseStream();
  if (committed_) return;
  std::remove(temporaryPath_.c_str());
  // The folders made for it go too, innermost first, as long as nothing
  // else has come into them.
  if (madeFolder_.empty()) return;
  std::error_code error;
  for (fs::path folder = fs::path(finalPath_).parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (!fs::remove(folder, error) || folder == fs::path(madeFolder_)) break;
  }
}

void PendingFile::CloseStream() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

void PendingFile::Commit() {
  if (stream_) {
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    CloseStream();
    if (!flushed) throw HostError("cannot write " + finalPath_ + ": " + std::strerror(errno));
  }
  if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
    throw HostError("cannot write " + finalPath_ + ": " + std::strerror(errno));
  committed_ = true;
}

}  // namespace ffglhost
