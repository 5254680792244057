/*
 * Turns ffgl-play's argument list into a PlayOptions, one argument at a time, and throws
 * UsageError for anything it cannot place. An option that takes a value reads it from the next
 * argument, or from the text after "=" in the same argument. Sizes are read by a local integer
 * reader that must consume the whole text, and seconds by ffglhost::ParseSeconds. After the loop
 * it refuses options that cannot go together and passes the audio device text to ParseAudioDevice,
 * so a bad command line stops before any window opens. It also holds the help and version text.
 */
#include "host/play/PlayOptions.h"

#include "host/CommandLine.h"
#include "host/play/LiveSound.h"

#include <KyviVersion.h>

#include <charconv>
#include <cmath>

namespace ffglplay {
namespace {

using ffglhost::UsageError;

// Upper bound for each side of --size; each side must also be at least 1.
constexpr int kMaxSide = 16384;

// Accepts only a base-10 integer that fills the whole text: "640" gives 640, while "640px", "
// 640", "+640" or "" give nullopt, as does a number outside int's range. "-5" parses here and is
// refused later by ParseSize.
std::optional<int> Int(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::pair<int, int> ParseSize(const std::string& text) {
  // Splits at the first x or X: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
  // "720x2" is not a whole integer. Text with no x leaves both sides empty and ends in the throw.
  const std::size_t x = text.find_first_of("xX");
  const auto width = x == std::string::npos ? std::nullopt : Int(text.substr(0, x));
  const auto height = x == std::string::npos ? std::nullopt : Int(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
    throw UsageError("--size must be WIDTHxHEIGHT with each side 1 to " + std::to_string(kMaxSide) + ", not \"" +
                     text + "\"");
  return {*width, *height};
}

}  // namespace

PlayOptions ParsePlayOptions(const std::vector<std::string>& arguments) {
  PlayOptions o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    // Only an argument starting with "--" is split at its first '=': "--size=640x360" becomes the
    // name "--size" with the value "640x360". "-i=clip.mp4" is not split, starts with "-", and so
    // ends as an unknown option.
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    // Returns the inline value if there is one. Otherwise it takes the next argument and advances
    // i, so the loop does not read that argument again as an option. An option given last with
    // nothing after it throws.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      return arguments[++i];
    };
    // Refuses "--sound=yes" and the like. Each caller puts it before the assignment with the comma
    // operator, so the check runs before the field is set.
    auto flag = [&] {
      if (inlineValue) throw UsageError(name + " takes no value");
    };
    if (name == "--plugin") o.plugin = value();
    else if (name == "--input" || name == "-i") o.input = value();
    else if (name == "--camera") o.camera = value();
    else if (name == "--size") o.size = ParseSize(value());
    else if (name == "--set") {
      // Splits at the first '=' only, so the value may itself contain '='. "--set Gain=0.5" stores
      // ("Gain", "0.5"), "--set =1" is refused for its empty name, and "--set Gain=" keeps an
      // empty value. The names are matched to the plugin's parameters only when the run starts.
      const std::string text = value();
      const std::size_t equals = text.find('=');
      if (equals == std::string::npos || equals == 0) throw UsageError("--set takes NAME=VALUE, not \"" + text + "\"");
      o.settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    } else if (name == "--params") o.params = value();
    else if (name == "--seconds") {
      const std::string text = value();
      // ParseSeconds gives nullopt for text it cannot read; zero and negative durations are
      // refused too.
      o.seconds = ffglhost::ParseSeconds(text);
      if (!o.seconds || *o.seconds <= 0.0) throw UsageError("--seconds must be a number of seconds above 0, not \"" + text + "\"");
    } else if (name == "--step") {
      const std::string text = value();
      o.step = ffglhost::ParseSeconds(text);
      if (!o.step || *o.step <= 0.0) throw UsageError("--step must be a number of seconds above 0, not \"" + text + "\"");
    } else if (name == "--snapshot") o.snapshot = value();
    else if (name == "--window-snapshot") o.windowSnapshot = value();
    else if (name == "--script") o.script = value();
    else if (name == "--audio-in") o.audioIn = value();
    else if (name == "--link") o.links.push_back(value());
    else if (name == "--trace") o.trace = value();
    else if (name == "--sound") flag(), o.sound = true;
    else if (name == "--no-vsync") flag(), o.vsync = false;
    else if (name == "--hide-panel") flag(), o.hidePanel = true;
    else if (name == "--help" || name == "-h") flag(), o.help = true;
    else if (name == "--version") flag(), o.version = true;
    else if (name.rfind("-", 0) != 0 && !o.input) o.input = name;  // a bare file name
    else throw UsageError("unknown option " + name);
  }
  // Checked after every argument is read, so the order of the options on the line does not matter.
  if (o.input && o.camera) throw UsageError("--input and --camera cannot be used together");
  if (o.sound && o.audioIn) throw UsageError("--sound plays the clip's sound; with --audio-in the sound is live already");
  // Its result is discarded, so the call serves to check the device text while the command line is
  // parsed.
  if (o.audioIn) ParseAudioDevice(*o.audioIn);
  return o;
}

// A raw string literal, so the layout and quotes of the help text stay as written.
const char* PlayUsageText() {
  return R"(ffgl-play: plays an FFGL 2 effect live in a window, on a clip, a camera or the demo clip.

usage: ffgl-play [INPUT] [options]

  INPUT, --input FILE    a video, image or numbered sequence ("shots/%04d.png"),
                         played in a loop, its sound muted (see --sound); the demo
                         clip without one
  --camera DEVICE        a V4L2 camera instead, such as /dev/video0
  --plugin LIB           the FFGL 2 plugin (default: Kyvi Quorvelin, installed in
                         ../lib/ffgl/ from this command's folder, or built next to it)
  --size WxH             the plugin's frame size (default: the input's, 640x360 for the demo)
  --params FILE          parameter values from a file, as ffgl-render reads them
  --set NAME=VALUE       a parameter value (after --params; repeatable)
  --sound                plays the clip's sound (through PulseAudio or ALSA)
  --audio-in DEVICE      follows a live sound instead: pulse:default, alsa:hw:0
  --link NAME=FEATURE[:LO..HI][:attack=MS,release=MS]
                         moves a parameter with the sound (see ffgl-render --help);
                         the clip's sound is followed as it plays, muted or not
  --trace FILE.csv       writes per frame: time, tempo, bar phase, the sound's
                         features and every parameter value sent
  --seconds N            run for N seconds, then exit
  --step S               move the play clock S seconds a frame, whatever time
                         passed, and wait for the input's pictures: every run
                         shows the same pictures (for recordings and tests)
  --snapshot FILE        on exit, write the last output picture as PNG
  --window-snapshot FILE on exit, write the whole window (the panel too) as PNG
  --no-vsync             draw as fast as possible (to measure the frame rate)
  --hide-panel           start with the panel hidden
  --script FILE          scripted input, for tests: lines "SECONDS ACTION ..."
                         (see host/play/InputScript.h)
  --version              print the version and exit

keys (when the panel is not taking the keyboard):
  Tab        show or hide the panel
  S          write the output picture as ffgl-play-NNN.png in the current folder
  Ctrl+S     save the parameters (file name in the panel)
  Ctrl+O     load the parameters from that file
  R          reset every parameter to its default
  Space      pause or resume the input and the clock
  Esc, Q     quit
)";
}

// KYVI_VERSION_TEXT is joined to the literals around it by string-literal concatenation, so it
// must expand to a string literal.
const char* PlayVersionText() { return "ffgl-play " KYVI_VERSION_TEXT " (Kyvi Quorvelin live FFGL 2 host)\n"; }

}  // namespace ffglplay
