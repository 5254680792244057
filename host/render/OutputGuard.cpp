/*
 * Keeps outputs from clobbering files. Files the render reads are recorded by device and inode, so
 * a path that reaches one of them through a link or another spelling is still caught. Existing
 * outputs are replaced only as the Overwrite mode allows. The constructor records the input and
 * Protect adds further files. Claim checks the outputs known before rendering and may ask once on
 * a terminal, setting replaceAllowed_ on a yes. ClaimLate then checks each file named during
 * rendering against that decision without asking.
 */
#include "host/render/OutputGuard.h"

#include "host/HostError.h"
#include "host/render/SequencePattern.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

namespace {

// FFmpeg's image sequences start anywhere from 0 to 4 and stop at the first gap.
constexpr long kFirstNumbers = 5;

// stat follows symbolic links, so a link and its target give the same pair; a missing or
// unreadable path gives nothing and can never match an input.
std::optional<std::pair<unsigned long, unsigned long>> FileId(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::make_pair(static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino));
}

// symlink_status does not follow links, so a dangling link still counts as existing; an error
// reads as absent.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Names the first path and a count, so three existing files give "a.png and 2 more". `names` must
// be non-empty; Claim calls this only then.
std::string Listing(const std::vector<std::string>& names) {
  std::string text = names.front();
  if (names.size() > 1) text += " and " + std::to_string(names.size() - 1) + " more";
  return text;
}

}  // namespace

OutputGuard::OutputGuard(Overwrite mode, const std::string& input, std::FILE* answers) : mode_(mode), answers_(answers) {
  replaceAllowed_ = mode == Overwrite::Always;
  Protect(input);
}

// An empty path protects nothing. A plain file is recorded only if it exists now.
void OutputGuard::Protect(const std::string& input) {
  if (input.empty()) return;
  std::optional<SequencePattern> pattern;
  try {
    pattern = SequencePattern::Parse(input);
  } catch (const HostError&) {
    // An input pattern this host would not write still names no file of ours.
  }
  if (!pattern) {
    if (const auto id = FileId(input)) inputFiles_.insert(*id);
    return;
  }
  bool started = false;
  // Missing numbers before the first file found are skipped only below kFirstNumbers; after that,
  // consecutive files are recorded up to the first gap. Example: with files 3, 4, 5 and 7, numbers
  // 0 to 2 are skipped, 3 to 5 are recorded, and 6 stops the loop, so 7 is not protected.
  for (long n = 0;; ++n) {
    const auto id = FileId(pattern->Name(n));
    if (id) {
      inputFiles_.insert(*id);
      started = true;
    } else if (started || n >= kFirstNumbers) {
      break;
    }
  }
}

bool OutputGuard::IsInput(const std::string& path) const {
  const auto id = FileId(path);
  return id && inputFiles_.count(*id) > 0;
}

void OutputGuard::Claim(const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    if (IsInput(path)) throw HostError("refusing to write " + path + ": it is the input");
    if (Exists(path)) existing.push_back(path);
  }
  // A yes sets replaceAllowed_, so later Claims and every ClaimLate replace without asking again.
  if (existing.empty() || replaceAllowed_) return;
  const std::string what = Listing(existing);
  if (mode_ == Overwrite::Never) throw HostError(what + " already exist" + (existing.size() == 1 ? "s" : "") + "; not replaced (-n)");
  // Ask with no answer stream, or with one that is not a terminal, refuses and suggests -y.
  if (!answers_ || !isatty(fileno(answers_)))
    throw HostError(what + " already exist" + (existing.size() == 1 ? "s" : "") +
                    "; add -y (--overwrite) to replace, or choose another --output");
  std::fprintf(stderr, "%s already exist%s. Replace? [y/N] ", what.c_str(), existing.size() == 1 ? "s" : "");
  std::fflush(stderr);
  char answer[16] = {};
  // Only an answer starting with y or Y replaces; an empty line, end of input or a read error
  // keeps the files.
  if (!std::fgets(answer, sizeof answer, answers_) || (answer[0] != 'y' && answer[0] != 'Y'))
    throw HostError(what + " kept; nothing rendered");
  replaceAllowed_ = true;
}

void OutputGuard::ClaimLate(const std::string& path) const {
  if (IsInput(path)) throw HostError("refusing to write " + path + ": it is the input");
  if (!replaceAllowed_ && Exists(path))
    throw HostError(path + " already exists; add -y (--overwrite) to replace, or choose another --output");
}

}  // namespace ffglrender
