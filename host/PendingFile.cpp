#include "host/PendingFile.h"

#include "host/HostError.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ffglhost {
namespace fs = std::filesystem;

namespace {

void MakeParentFolders(const fs::path& file) {
  const fs::path parent = file.parent_path();
  if (parent.empty()) return;
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) throw HostError("cannot create the folder " + parent.string() + " for " + file.string() + ": " + error.message());
}

}  // namespace

PendingFile::PendingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  const fs::path final(finalPath_);
  if (final.filename().empty()) throw HostError("the output path " + finalPath_ + " names a folder, not a file");
  MakeParentFolders(final);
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
  if (!committed_) std::remove(temporaryPath_.c_str());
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
