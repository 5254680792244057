#include "Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace ffglrender {
namespace {

constexpr int kMaxSide = 16384;

template <class T>
std::optional<T> Number(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::pair<int, int> ParseSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  const auto width = x == std::string::npos ? std::nullopt : Number<int>(text.substr(0, x));
  const auto height = x == std::string::npos ? std::nullopt : Number<int>(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
    throw UsageError("--size must be WIDTHxHEIGHT with each side 1 to " + std::to_string(kMaxSide) + ", not \"" +
                     text + "\"");
  return {*width, *height};
}

int ParseFrames(const std::string& text) {
  const auto frames = Number<int>(text);
  if (!frames || *frames < 1) throw UsageError("--frames must be a whole number of at least 1, not \"" + text + "\"");
  return *frames;
}

double ParseFps(const std::string& text) {
  const auto fps = Number<double>(text);
  if (!fps || !std::isfinite(*fps) || *fps <= 0.0 || *fps > 1000.0)
    throw UsageError("--fps must be a number above 0 and at most 1000, not \"" + text + "\"");
  return *fps;
}

double ParseStart(const std::string& text) {
  const auto start = Number<double>(text);
  if (!start || !std::isfinite(*start) || *start < 0.0)
    throw UsageError("--start must be a number of seconds, 0 or more, not \"" + text + "\"");
  return *start;
}

std::pair<std::string, std::string> ParseSetting(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw UsageError("--set takes NAME=VALUE, not \"" + text + "\"");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

using Handler = std::function<void(Options&, const std::string&)>;

const std::map<std::string, Handler, std::less<>>& ValueOptions() {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"--plugin", [](Options& o, const std::string& v) { o.plugin = v; }},
      {"--input", [](Options& o, const std::string& v) { o.input = v; }},
      {"--output", [](Options& o, const std::string& v) { o.output = v; }},
      {"--size", [](Options& o, const std::string& v) { o.size = ParseSize(v); }},
      {"--frames", [](Options& o, const std::string& v) { o.frames = ParseFrames(v); }},
      {"--fps", [](Options& o, const std::string& v) { o.fps = ParseFps(v); }},
      {"--start", [](Options& o, const std::string& v) { o.start = ParseStart(v); }},
      {"--set", [](Options& o, const std::string& v) { o.settings.push_back(ParseSetting(v)); }},
  };
  return handlers;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  options.noArguments = arguments.empty();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--list-params" || name == "--help" || name == "-h") {
      if (value) throw UsageError(name + " takes no value");
      (name == "--list-params" ? options.listParams : options.help) = true;
      continue;
    }
    const auto handler = ValueOptions().find(name);
    if (handler == ValueOptions().end())
      throw UsageError(name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument \"" + name + "\"");
    if (!value) {
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      value = arguments[++i];
    }
    handler->second(options, *value);
  }
  return options;
}

const char* UsageText() {
  return "usage: ffgl-render [--plugin LIB] [--input FILE] [--output FILE] [--size WxH] [--frames N]\n"
         "                   [--fps F] [--start SECONDS] [--set NAME=VALUE]... [--list-params]\n"
         "\n"
         "Renders pictures through an FFGL 2 effect plugin on a headless OpenGL context.\n"
         "\n"
         "  --plugin LIB      the plugin library (default: Kyvi Quorvelin, built next to this command)\n"
         "  --input FILE      a video, an image, or a numbered image sequence such as frames/%05d.png\n"
         "                    (default: a built-in demo clip of a keyed figure on transparency)\n"
         "  --output FILE     .mp4 (H.264, over black), .png (one still: the last frame rendered, with\n"
         "                    alpha) or a pattern such as out/%05d.png (a PNG sequence numbered from 1)\n"
         "                    (default: out/demo.mp4, or out/<input name>.mp4, plus an opaque still\n"
         "                    beside it)\n"
         "  --size WxH        output size (default: the input's size; the demo clip is 640x360);\n"
         "                    the input is fitted inside, keeping its shape\n"
         "  --frames N        frames to render (default: the input's length; 1 for a .png still)\n"
         "  --fps F           frame rate; host time advances exactly 1/F per frame (default: the\n"
         "                    input's rate, else 30)\n"
         "  --start SECONDS   host time and input position of the first frame (default 0)\n"
         "  --set NAME=VALUE  sets a parameter by name or display name; options also take a label\n"
         "  --list-params     prints the plugin's parameter table and exits\n"
         "\n"
         "With no arguments, renders the demo clip through Kyvi Quorvelin to out/demo.mp4 and\n"
         "out/demo_still.png.\n";
}

}  // namespace ffglrender
