/*
 * Runs a program directly with posix_spawn, with no shell and no PATH search, so arguments[0] must
 * be a path. Its standard output and error go into two unlinked temporary files and its input
 * comes from /dev/null. The call waits for the child to exit, then rewinds and reads both files.
 */
#include "tests/support/RunCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace kyvitest {
namespace {

// An unlinked temporary file: output of any size, no pipe to drain.
int TemporaryFile() {
  char name[] = "/tmp/kyvi-command-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  // Unlinking at once leaves the descriptor valid while the file disappears when it is closed, so
  // no files are left behind.
  unlink(name);
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  // Rewinds to the start, because the child's writes through its duplicate of this descriptor
  // moved the shared file offset to the end.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& workingDir) {
  const int outFd = TemporaryFile(), errFd = TemporaryFile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers, and the argument list must end with a null pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // When the spawn fails, exitCode stays -1 and the two outputs are read back empty.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = ReadAll(outFd);
  result.err = ReadAll(errFd);
  return result;
}

}  // namespace kyvitest
