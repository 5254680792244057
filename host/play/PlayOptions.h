// The command line of ffgl-play, parsed and checked before a window opens.
// A command line that cannot be understood throws ffglhost::UsageError.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ffglplay {

struct PlayOptions {
  std::optional<std::string> plugin;
  std::optional<std::string> input;   // a file ffgl-render reads, played in a loop
  std::optional<std::string> camera;  // a V4L2 device such as /dev/video0
  std::optional<std::pair<int, int>> size;  // the plugin's frame; default: the input's
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
  std::optional<std::string> params;   // --params FILE, applied before --set
  std::optional<double> seconds;       // run this long, then exit 0
  // The play clock moves this much a frame, whatever time passed, and each
  // frame waits for the input's pictures due by then: every run shows the
  // same pictures at the same moments.
  std::optional<double> step;
  std::optional<std::string> snapshot;        // the last output picture, as PNG, on exit
  std::optional<std::string> windowSnapshot;  // the whole window (panel too), as PNG, on exit
  std::optional<std::string> script;   // scripted input for tests (see InputScript.h)
  std::optional<std::string> audioIn;  // --audio-in pulse:SOURCE or alsa:DEVICE: the sound followed
  std::vector<std::string> links;      // --link NAME=FEATURE...: checked against the plugin later
  std::optional<std::string> trace;    // --trace FILE.csv
  bool sound = false;                  // --sound: play the clip's sound
  bool vsync = true;
  bool hidePanel = false;
  bool help = false;
  bool version = false;
};

// Arguments without the program name. Accepts "--name value" and "--name=value".
PlayOptions ParsePlayOptions(const std::vector<std::string>& arguments);

const char* PlayUsageText();
const char* PlayVersionText();

}  // namespace ffglplay
