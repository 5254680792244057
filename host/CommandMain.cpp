/*
 * Installs SIGINT and SIGTERM handlers that only set a flag, then runs the job with the arguments
 * after argv[0] and a poll of that flag. It turns anything thrown into one stderr line and an exit
 * status.
 */
#include "host/CommandMain.h"

#include "host/CommandLine.h"

#include <csignal>
#include <cstdio>
#include <exception>

namespace ffglhost {
namespace {

// A volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int RunCommandMain(const char* program, int argc, char** argv, const CommandJob& job) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  try {
    return job(std::vector<std::string>(argv + 1, argv + argc), [] { return stopRequested != 0; });
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", program, OneLine(error.what()).c_str(), program);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: error: %s\n", program, OneLine(error.what()).c_str());
    return stopRequested ? 130 : 1;
  }
}

}  // namespace ffglhost
