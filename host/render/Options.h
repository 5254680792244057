// The command line of ffgl-render, parsed and checked before anything is
// loaded or written.
#pragma once

#include "host/CommandLine.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ffglrender {

// What to do when an output file already exists.
enum class Overwrite { Ask, Always, Never };

// --set NAME=VALUE (held for the whole render) or NAME=A..B (linear from A at
// the first frame to B at the last).
struct Setting {
  std::string name;
  std::string value;
  std::optional<std::string> rampTo;
};

// --set-at TIME:NAME=VALUE: the value from TIME (see ffglhost::ParseSeconds) of host time on.
struct TimedSetting {
  double seconds = 0.0;
  std::string name;
  std::string value;
};

// --vary NAME=V1,V2,...: one contact-sheet cell per value.
struct Variation {
  std::string name;
  std::vector<std::string> values;
};

struct Options {
  std::optional<std::string> plugin;
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::pair<int, int>> size;
  std::optional<int> frames;
  std::optional<double> duration;
  std::optional<double> fps;
  std::optional<double> inputFps;
  double start = 0.0;
  std::vector<Setting> settings;  // in order
  std::vector<TimedSetting> timedSettings;
  std::vector<Variation> variations;  // at most two: columns, then rows
  std::optional<std::string> paramsFile;      // --params: values read first, --set wins
  std::optional<std::string> saveParamsFile;  // --save-params: the values at the first frame
  std::optional<std::string> matte;  // --matte: a clip or image whose brightness (or alpha) is the input's alpha
  std::optional<std::string> key;    // --key: one of FFmpeg's keyers with its options
  std::optional<std::string> audio;  // --audio: the sound to follow and carry instead of the input's
  std::vector<std::string> links;    // --link NAME=FEATURE...: checked against the plugin later
  std::optional<std::string> trace;  // --trace FILE.csv
  std::optional<std::string> plot;   // --plot FILE.png
  std::optional<std::string> codec;
  std::optional<int> crf;
  std::optional<std::string> preset;
  std::optional<std::string> pixFmt;
  // One piece of a longer render: --segment K/N (K from 1), or the frames
  // that --start and --frames/--duration name when --preroll is given.
  std::optional<std::pair<int, int>> segment;
  std::optional<double> preroll;  // seconds rendered unwritten before a piece
  // --join OUT PIECES...: the pieces joined into OUT instead of a render.
  std::optional<std::string> join;
  std::vector<std::string> joinPieces;
  // --device: "list", "software" or an EGL device's number.
  std::optional<std::string> device;
  Overwrite overwrite = Overwrite::Ask;
  bool noAudio = false;
  bool quiet = false;
  bool listParams = false;
  bool help = false;
  bool version = false;
  bool noArguments = false;  // the plain demo render
};

// Arguments without the program name. Accepts "--name value" and "--name=value".
Options ParseOptions(const std::vector<std::string>& arguments);

const char* UsageText();
const char* VersionText();

}  // namespace ffglrender
