// The Windows test host: loads a plugin DLL the way a Windows FFGL host does
// (LoadLibrary, plugMain, SetLogCallback), on a 4.1 core WGL context, and
// writes what it saw into a folder for the Linux tests to compare:
//
//   kyvi_windows_host render <plugin.dll> <folder>
//     table.txt (the parameter table), <case>-<frame>.rgba (premultiplied,
//     bottom row first) and .png for every frame of every case, render.txt
//   kyvi_windows_host reload <plugin.dll> <times> <folder>
//     load, render 3 frames, unload, that many times in this process: reload.txt
//   kyvi_windows_host log <plugin.dll> <folder>
//     instantiates a plugin whose shader does not compile: log.txt with what
//     reached the log callback, the debug output and standard output
//   kyvi_windows_host perf <plugin.dll> <folder>
//     one instance, four frames back to back, then one more 5.5 s later on
//     the wall clock, so a plugin whose performance log is switched on closes
//     at least one 5 s window: perf.txt
//
// Each report has one finding a line ("problem: ..." for every GL error, GL
// state left changed, failed call or missing file) and ends with "done" when
// the host got to the end. Exit status: 0 without problems, 1 with problems
// or when the host could not go on (the reason on standard error).
#include "tests/windows/host/CrossHostCases.h"
#include "host/HostError.h"
#include "tests/windows/host/PngWriter.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ffglhost::FrameResult;

std::vector<std::string> debugOutput;

// OutputDebugStringA raises this exception for a debugger to see; a vectored
// handler sees it first, so the host reads the plugin's debug output itself.
constexpr DWORD kDebugPrintException = 0x40010006;  // DBG_PRINTEXCEPTION_C

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
  if (record && record->ExceptionCode == kDebugPrintException && record->NumberParameters >= 2) {
    const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    const auto length = static_cast<std::size_t>(record->ExceptionInformation[0]);
    if (text && length > 0) debugOutput.emplace_back(text, length - 1);  // the length counts the terminator
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// One report line: a line break inside a message (GL logs have them) becomes
// a backslash and an n.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c != '\r')
      line += c;
  }
  return line;
}

class Report {
 public:
  explicit Report(std::string path) : path_(std::move(path)) {}
  void Problem(const std::string& line) {
    lines_.push_back("problem: " + OneLine(line));
    ++problems_;
  }
  void Note(const std::string& line) { lines_.push_back(OneLine(line)); }
  void Check(const std::string& where, const FrameResult& result) {
    if (result.result != FF_SUCCESS) Problem(where + ": the plugin's call failed");
    for (const std::string& error : result.report.glErrors) Problem(where + ": " + error);
    for (const std::string& change : result.report.stateChanges) Problem(where + ": GL state not restored: " + change);
  }
  int Finish() {
    std::ofstream out(path_, std::ios::binary);
    for (const std::string& line : lines_) out << line << "\n";
    out << "done\n";
    std::fputs(problems_ ? "problems found; see the report\n" : "ok\n", stdout);
    return out && problems_ == 0 ? 0 : 1;
  }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  int problems_ = 0;
};

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::wstring Wide(const std::string& text) {
  std::wstring out(text.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return out;
}

int Render(const std::string& plugin, const std::string& folder) {
  Report report(folder + "\\render.txt");
  ffglhost::Host host;
  report.Note("renderer: " + host.Renderer());
  if (!host.HasDebugCallback()) report.Problem("the context offers no GL debug output");
  const ffglhost::PluginLibrary library(plugin);
  if (!WriteFile(folder + "\\table.txt", crosshost::DescribeTable(library))) report.Problem("table.txt not written");
  for (const crosshost::Case& testCase : crosshost::Cases()) {
    crosshost::RenderCase(host, library, testCase, [&](int frame, const FrameResult& result) {
      if (frame < 0) return report.Check(testCase.id + " instantiation", result);
      if (frame >= crosshost::kFrames) return report.Check(testCase.id + " de-instantiation", result);
      const std::string name = crosshost::FrameName(testCase, frame);
      report.Check(name, result);
      if (!WriteFile(folder + "\\" + name + ".rgba", crosshost::RawBytes(result.output)) ||
          !WriteFile(folder + "\\" + name + ".png", crosshost::EncodePng(result.output)))
        report.Problem(name + ": not written");
    });
  }
  return report.Finish();
}

int Reload(const std::string& plugin, int times, const std::string& folder) {
  Report report(folder + "\\reload.txt");
  ffglhost::Host host;
  const std::wstring widePlugin = Wide(plugin);
  for (int round = 0; round < times; ++round) {
    const std::string where = "round " + std::to_string(round);
    {
      const ffglhost::PluginLibrary library(plugin);
      if (!GetModuleHandleW(widePlugin.c_str())) report.Problem(where + ": the plugin is not loaded");
      ffglhost::PluginInstance instance(library, host, crosshost::kWidth, crosshost::kHeight);
      report.Check(where + " instantiation", FrameResult{FF_SUCCESS, {}, instance.InstantiationReport()});
      for (int frame = 0; frame < 3; ++frame) {
        ffglhost::FrameSettings settings;
        settings.time = crosshost::FrameTime(frame);
        report.Check(where + " frame " + std::to_string(frame),
                     instance.Process(crosshost::MovingDisc(crosshost::kWidth, crosshost::kHeight, frame), settings));
      }
      report.Check(where + " de-instantiation", FrameResult{FF_SUCCESS, {}, instance.Deinstantiate()});
    }
    // De-instantiated, de-initialised and freed: nothing may keep it mapped.
    if (GetModuleHandleW(widePlugin.c_str())) report.Problem(where + ": the plugin stayed loaded after FreeLibrary");
    for (const std::string& error : host.TakeGLErrors()) report.Problem(where + " unload: " + error);
  }
  report.Note("rounds: " + std::to_string(times));
  return report.Finish();
}

// The performance log's window is 5 s of wall-clock time and the plugin reads
// the real clock, so the host waits that long before the last frame. The
// first frame may itself take more than 5 s (the software renderer compiles
// its shaders on first use) and close a window of its own.
int Perf(const std::string& plugin, const std::string& folder) {
  constexpr int kFrames = 5;
  constexpr DWORD kPauseMs = 5500;
  Report report(folder + "\\perf.txt");
  ffglhost::Host host;
  const ffglhost::PluginLibrary library(plugin);
  {
    ffglhost::PluginInstance instance(library, host, crosshost::kWidth, crosshost::kHeight);
    report.Check("instantiation", FrameResult{FF_SUCCESS, {}, instance.InstantiationReport()});
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame == kFrames - 1) Sleep(kPauseMs);
      ffglhost::FrameSettings settings;
      settings.time = crosshost::FrameTime(frame);
      report.Check("frame " + std::to_string(frame),
                   instance.Process(crosshost::MovingDisc(crosshost::kWidth, crosshost::kHeight, frame), settings));
    }
    report.Check("de-instantiation", FrameResult{FF_SUCCESS, {}, instance.Deinstantiate()});
  }
  return report.Finish();
}

int Log(const std::string& plugin, const std::string& folder) {
  Report report(folder + "\\log.txt");
  ffglhost::Host host;
  const ffglhost::PluginLibrary library(plugin);
  try {
    ffglhost::PluginInstance instance(library, host, crosshost::kWidth, crosshost::kHeight);
    report.Problem("the plugin instantiated although its shader does not compile");
  } catch (const ffglhost::HostError& error) {
    // The message carries what the plugin printed on standard output.
    report.Note(std::string("instantiation: ") + error.what());
  }
  for (const std::string& line : ffglhost::PluginLibrary::LogMessages()) report.Note("callback: " + line);
  for (const std::string& line : debugOutput) report.Note("debug output: " + line);
  return report.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  AddVectoredExceptionHandler(1, OnException);
  const std::vector<std::string> args(argv, argv + argc);
  try {
    if (args.size() == 4 && args[1] == "render") return Render(args[2], args[3]);
    if (args.size() == 5 && args[1] == "reload") return Reload(args[2], std::atoi(args[3].c_str()), args[4]);
    if (args.size() == 4 && args[1] == "log") return Log(args[2], args[3]);
    if (args.size() == 4 && args[1] == "perf") return Perf(args[2], args[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
  }
  std::fputs("usage: kyvi_windows_host render|log|perf <plugin.dll> <folder>\n"
             "       kyvi_windows_host reload <plugin.dll> <times> <folder>\n",
             stderr);
  return 2;
}
