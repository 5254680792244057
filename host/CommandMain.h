// The shell both host programs run in. SIGINT and SIGTERM ask the job to
// stop: it polls the function it is given. A usage error is one line on
// standard error and exit status 2; any other failure one line and 1, or 130
// when a stop had been asked for. Messages of several lines are joined into
// one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ffglhost {

using CommandJob =
    std::function<int(const std::vector<std::string>& arguments, const std::function<bool()>& stopRequested)>;

int RunCommandMain(const char* program, int argc, char** argv, const CommandJob& job);

}  // namespace ffglhost
