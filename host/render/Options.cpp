/*
 * Turns the command-line arguments into an Options record, and throws ffglhost::UsageError for any
 * malformed or conflicting value before anything is loaded. ParseOptions reads the arguments once,
 * in order. It looks up each name first in the Flags table (options without a value) and then in
 * the ValueOptions table, whose handlers call the small Parse* helpers to check and convert the
 * text. Checks that need the whole command line, such as conflicting options, run after the loop,
 * ending with CheckPieceOptions for the segment, preroll, vary and join options. UsageText and
 * VersionText return fixed texts.
 */
#include "host/render/Options.h"

#include <KyviVersion.h>

#include <cmath>
#include <functional>
#include <map>

namespace ffglrender {
namespace {

// Upper bound for each side of --size: 16384x16384 passes, 16385x10 is refused.
constexpr int kMaxSide = 16384;

// Splits at the first x or X, so "1920x1080" and "1920X1080" both work; text with neither, or with
// a side ParseNumber cannot read, leaves width or height empty and is refused by the single check
// below. Example: "640x360" gives {640, 360}.
std::pair<int, int> ParseSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  const auto width = x == std::string::npos ? std::nullopt : ffglhost::ParseNumber<int>(text.substr(0, x));
  const auto height = x == std::string::npos ? std::nullopt : ffglhost::ParseNumber<int>(text.substr(x + 1));
  // One check covers every failure: no separator, an unreadable side, or a side below 1 or above
  // kMaxSide.
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
    throw ffglhost::UsageError("--size must be WIDTHxHEIGHT with each side 1 to " + std::to_string(kMaxSide) + ", not \"" +
                     text + "\"");
  return {*width, *height};
}

// Zero, a negative count and anything ParseNumber cannot read as an int are all refused, so the
// result is at least 1.
int ParseFrames(const std::string& text) {
  const auto frames = ffglhost::ParseNumber<int>(text);
  if (!frames || *frames < 1) throw ffglhost::UsageError("--frames must be a whole number of at least 1, not \"" + text + "\"");
  return *frames;
}

// Serves both --fps and --input-fps; `name` only labels the error message. Example: "24000/1001"
// divides to about 23.976, and "30" parses directly.
double ParseRate(const std::string& name, const std::string& text) {
  // Also a fraction such as 24000/1001, as cameras write it.
  std::optional<double> fps;
  if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
    const auto num = ffglhost::ParseNumber<double>(text.substr(0, slash)), den = ffglhost::ParseNumber<double>(text.substr(slash + 1));
    // Both halves must parse and the denominator must be positive; otherwise fps stays empty, and
    // the common check below refuses it with the same message as any other bad rate.
    if (num && den && *den > 0.0) fps = *num / *den;
  } else {
    fps = ffglhost::ParseNumber<double>(text);
  }
  // isfinite refuses an infinite or NaN result, whether from a parsed value or a quotient; the
  // accepted range is above 0 up to and including 1000.
  if (!fps || !std::isfinite(*fps) || *fps <= 0.0 || *fps > 1000.0)
    throw ffglhost::UsageError(name + " must be a number above 0 and at most 1000, not \"" + text + "\"");
  return *fps;
}

// Accepts exactly what ffglhost::ParseSeconds accepts. Any further bound, such as --duration
// having to be above 0, is the caller's check.
double ParseTime(const std::string& name, const std::string& text) {
  const auto seconds = ffglhost::ParseSeconds(text);
  if (!seconds)
    throw ffglhost::UsageError(name + " must be a time of 0 or more: seconds (2.5, 2.5s, 500ms) or [hh:]mm:ss[.ms] (1:05, 0:01:05.5), not \"" +
                     text + "\"");
  return *seconds;
}

// x264's own names, fastest first; anything else is refused before a file
// is opened.
std::string ParsePreset(const std::string& text) {
  // Matching is exact and case-sensitive, so "Medium" is refused; a match returns the caller's own
  // text, which equals the name it matched.
  static constexpr const char* kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                             "medium",    "slow",      "slower",   "veryslow", "placebo"};
  for (const char* preset : kPresets)
    if (text == preset) return text;
  throw ffglhost::UsageError("--preset must be one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
                   "veryslow, placebo, not \"" + text + "\"");
}

// Only the range 0 to 63 inclusive is checked here, whichever codec is chosen later.
int ParseCrf(const std::string& text) {
  const auto crf = ffglhost::ParseNumber<int>(text);
  if (!crf || *crf < 0 || *crf > 63) throw ffglhost::UsageError("--crf must be a whole number from 0 to 63, not \"" + text + "\"");
  return *crf;
}

// Splits at the first '=', so the value itself may contain '='; an empty name such as "=1" is
// refused. "Gain=0..1" gives value "0" with rampTo "1", and "Gain=1" leaves rampTo empty.
Setting ParseSetting(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw ffglhost::UsageError("--set takes NAME=VALUE or NAME=FROM..TO, not \"" + text + "\"");
  Setting setting{text.substr(0, equals), text.substr(equals + 1), std::nullopt};
  // Only the first ".." starts a ramp: "0..1..2" gives FROM "0" and TO "1..2".
  if (const std::size_t dots = setting.value.find(".."); dots != std::string::npos) {
    setting.rampTo = setting.value.substr(dots + 2);
    setting.value.resize(dots);
    // Both ends must be non-empty, so "Gain=..1" and "Gain=0.." are refused.
    if (setting.value.empty() || setting.rampTo->empty())
      throw ffglhost::UsageError("--set NAME=FROM..TO needs both ends, not \"" + text + "\"");
  }
  return setting;
}

// The time may itself contain colons (1:05.5), so the split is at the last colon before the first
// '='. Example: in "1:05.5:Gain=1" the colon is at 6 and '=' at 11, giving seconds from "1:05.5",
// name "Gain" and value "1".
TimedSetting ParseTimedSetting(const std::string& text) {
  // With no '=', find returns npos and rfind searches the whole text; the npos check on equals
  // then refuses it.
  const std::size_t colon = text.rfind(':', text.find('='));
  const std::size_t equals = text.find('=');
  const auto fail = [&] {
    return ffglhost::UsageError("--set-at takes TIME:NAME=VALUE such as 2.5s:Gain=1 or 1:05.5:Gain=1, not \"" + text + "\"");
  };
  // Refused: no colon, no '=', or an empty name as in "2s:=1". The value after '=' may be empty.
  if (colon == std::string::npos || equals == std::string::npos || equals < colon || equals == colon + 1) throw fail();
  const auto seconds = ffglhost::ParseSeconds(text.substr(0, colon));
  if (!seconds) throw fail();
  return {*seconds, text.substr(colon + 1, equals - colon - 1), text.substr(equals + 1)};
}

// Splits the part after the first '=' at every comma. Each value must be non-empty, so "X=1,,2",
// "X=1," and "X=" are refused. Example: "Debris=0.2,0.5,1" gives three values.
Variation ParseVariation(const std::string& text) {
  const std::size_t equals = text.find('=');
  const auto fail = [&] { return ffglhost::UsageError("--vary takes NAME=V1,V2,... such as Debris=0.2,0.5,1, not \"" + text + "\""); };
  if (equals == std::string::npos || equals == 0) throw fail();
  Variation variation{text.substr(0, equals), {}};
  std::string values = text.substr(equals + 1);
  // Each pass takes the text from start up to the next comma, or to the end, and stops after the
  // piece that has no comma after it.
  for (std::size_t start = 0;;) {
    const std::size_t comma = values.find(',', start);
    variation.values.push_back(values.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (variation.values.back().empty()) throw fail();
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return variation;
}

// "K/N": piece K (from 1) of N.
std::pair<int, int> ParseSegment(const std::string& text) {
  const std::size_t slash = text.find('/');
  const auto k = slash == std::string::npos ? std::nullopt : ffglhost::ParseNumber<int>(text.substr(0, slash));
  const auto n = slash == std::string::npos ? std::nullopt : ffglhost::ParseNumber<int>(text.substr(slash + 1));
  // Requires both numbers with 1 <= K <= N: "2/8" gives {2, 8}, while "0/8", "9/8" and "8" are
  // refused.
  if (!k || !n || *n < 1 || *k < 1 || *k > *n)
    throw ffglhost::UsageError("--segment takes K/N, piece K of N counted from 1 (such as 2/8), not \"" + text + "\"");
  return {*k, *n};
}

using Handler = std::function<void(Options&, const std::string&)>;

// Built once, on the first call. Handlers that push into a vector (--set, --set-at, --vary,
// --link) accumulate when repeated; every other one keeps the last value given. -i and -o are
// short aliases for --input and --output.
const std::map<std::string, Handler, std::less<>>& ValueOptions() {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"--plugin", [](Options& o, const std::string& v) { o.plugin = v; }},
      {"--input", [](Options& o, const std::string& v) { o.input = v; }},
      {"-i", [](Options& o, const std::string& v) { o.input = v; }},
      {"--output", [](Options& o, const std::string& v) { o.output = v; }},
      {"-o", [](Options& o, const std::string& v) { o.output = v; }},
      {"--size", [](Options& o, const std::string& v) { o.size = ParseSize(v); }},
      {"--frames", [](Options& o, const std::string& v) { o.frames = ParseFrames(v); }},
      {"--duration",
       [](Options& o, const std::string& v) {
         // ParseTime allows 0, but a zero-length render is refused here, so --duration 0 fails
         // while --start 0 passes.
         o.duration = ParseTime("--duration", v);
         if (*o.duration <= 0.0) throw ffglhost::UsageError("--duration must be above 0, not \"" + v + "\"");
       }},
      {"--fps", [](Options& o, const std::string& v) { o.fps = ParseRate("--fps", v); }},
      {"--input-fps", [](Options& o, const std::string& v) { o.inputFps = ParseRate("--input-fps", v); }},
      {"--start", [](Options& o, const std::string& v) { o.start = ParseTime("--start", v); }},
      {"--set", [](Options& o, const std::string& v) { o.settings.push_back(ParseSetting(v)); }},
      {"--set-at", [](Options& o, const std::string& v) { o.timedSettings.push_back(ParseTimedSetting(v)); }},
      {"--params", [](Options& o, const std::string& v) { o.paramsFile = v; }},
      {"--save-params", [](Options& o, const std::string& v) { o.saveParamsFile = v; }},
      {"--vary", [](Options& o, const std::string& v) { o.variations.push_back(ParseVariation(v)); }},
      {"--matte", [](Options& o, const std::string& v) { o.matte = v; }},
      {"--key", [](Options& o, const std::string& v) { o.key = v; }},
      {"--audio", [](Options& o, const std::string& v) { o.audio = v; }},
      {"--link", [](Options& o, const std::string& v) { o.links.push_back(v); }},
      {"--trace", [](Options& o, const std::string& v) { o.trace = v; }},
      {"--plot", [](Options& o, const std::string& v) { o.plot = v; }},
      {"--codec", [](Options& o, const std::string& v) { o.codec = v; }},
      {"--crf", [](Options& o, const std::string& v) { o.crf = ParseCrf(v); }},
      {"--preset", [](Options& o, const std::string& v) { o.preset = ParsePreset(v); }},
      {"--pix-fmt", [](Options& o, const std::string& v) { o.pixFmt = v; }},
      {"--segment", [](Options& o, const std::string& v) { o.segment = ParseSegment(v); }},
      {"--preroll", [](Options& o, const std::string& v) { o.preroll = ParseTime("--preroll", v); }},
      {"--join", [](Options& o, const std::string& v) { o.join = v; }},
      {"--device", [](Options& o, const std::string& v) { o.device = v; }},
  };
  return handlers;
}

// Each flag only sets a field. ParseOptions watches the overwrite pair for conflicts by comparing
// the mode before and after the call.
const std::map<std::string, std::function<void(Options&)>, std::less<>>& Flags() {
  static const std::map<std::string, std::function<void(Options&)>, std::less<>> flags = {
      {"--list-params", [](Options& o) { o.listParams = true; }},
      {"--help", [](Options& o) { o.help = true; }},
      {"-h", [](Options& o) { o.help = true; }},
      {"--version", [](Options& o) { o.version = true; }},
      {"--quiet", [](Options& o) { o.quiet = true; }},
      {"-q", [](Options& o) { o.quiet = true; }},
      {"--no-audio", [](Options& o) { o.noAudio = true; }},
      {"-an", [](Options& o) { o.noAudio = true; }},
      {"--overwrite", [](Options& o) { o.overwrite = Overwrite::Always; }},
      {"-y", [](Options& o) { o.overwrite = Overwrite::Always; }},
      {"--no-overwrite", [](Options& o) { o.overwrite = Overwrite::Never; }},
      {"-n", [](Options& o) { o.overwrite = Overwrite::Never; }},
  };
  return flags;
}

// Segment and preroll make one piece of a video, so neither mixes with --vary. --join needs pieces
// after it and renders nothing, so it rules out the rendering options named here, --output
// included, since OUT is its own output.
void CheckPieceOptions(const Options& o) {
  if ((o.segment || o.preroll) && !o.variations.empty())
    throw ffglhost::UsageError("--segment and --preroll make a piece of a video; --vary makes a contact sheet");
  if (!o.join) return;
  if (o.joinPieces.empty()) throw ffglhost::UsageError("--join OUT needs the pieces to join after it");
  if (o.segment || o.preroll || !o.variations.empty() || o.output)
    throw ffglhost::UsageError("--join OUT PIECES... writes OUT from pieces already rendered; it renders nothing");
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  // noArguments is taken from the raw list before parsing, so it is true only when no argument was
  // given at all.
  Options options;
  options.noArguments = arguments.empty();
  bool overwriteChosen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only arguments that start with "--" may carry "=value", split at the first '='. So
    // "--set=Gain=1" gives name "--set" and value "Gain=1", while "-i=x" stays one name and is
    // refused as an unknown option.
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Flags are tried first; a flag written with "=value" is refused rather than having the value
    // ignored.
    if (const auto flag = Flags().find(name); flag != Flags().end()) {
      if (value) throw ffglhost::UsageError(name + " takes no value");
      const Overwrite before = options.overwrite;
      flag->second(options);
      // Only a change of mode counts: "-y -y" passes, but "-y -n" and "-n -y" are refused. A
      // single -n counts too, because it moves the mode away from Ask.
      if (options.overwrite != before) {
        if (overwriteChosen) throw ffglhost::UsageError("choose either --overwrite (-y) or --no-overwrite (-n)");
        overwriteChosen = true;
      }
      continue;
    }
    const auto handler = ValueOptions().find(name);
    // Once --join OUT has been read, any argument that is neither a value option nor starts with
    // '-' is taken as a piece, so pieces may sit anywhere after it, even between other options. A
    // bare argument before --join is refused below.
    if (handler == ValueOptions().end() && options.join && name.rfind("-", 0) != 0) {
      options.joinPieces.push_back(name);  // the pieces follow --join OUT
      continue;
    }
    // A leading '-' gets "unknown option"; anything else is a stray argument.
    if (handler == ValueOptions().end())
      throw ffglhost::UsageError(name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument \"" + name + "\"");
    // Without "=value", the next argument is taken as the value even when it starts with '-', so
    // "--start -1" hands "-1" to ParseTime; a value option as the last argument is refused.
    if (!value) {
      if (i + 1 >= arguments.size()) throw ffglhost::UsageError(name + " needs a value");
      value = arguments[++i];
    }
    handler->second(options, *value);
  }
  // These run after the loop because they need every argument. The order decides which message
  // appears when several apply.
  if (options.frames && options.duration) throw ffglhost::UsageError("choose either --frames or --duration");
  if (options.matte && options.key) throw ffglhost::UsageError("choose either --matte or --key");
  // A third --vary is refused; the first gives the columns and the second the rows.
  if (options.variations.size() > 2) throw ffglhost::UsageError("--vary can be given at most twice (columns and rows)");
  // The message names --matte when it was given, otherwise --key.
  if ((options.matte || options.key) && !options.input)
    throw ffglhost::UsageError(std::string(options.matte ? "--matte" : "--key") + " gives an --input its alpha; name the input");
  // Runs last, so conflicts between frames and duration, matte and key, or too many --vary are
  // reported before conflicts between piece options.
  CheckPieceOptions(options);
  return options;
}

// Adjacent literals form one string at compile time, so the returned pointer stays valid for the
// whole program.
const char* UsageText() {
  return "usage: ffgl-render [--input FILE] [--output FILE] [options]\n"
         "\n"
         "Renders pictures through an FFGL 2 effect plugin on a headless OpenGL context.\n"
         "\n"
         "Input and output\n"
         "  -i, --input FILE      a video, an image, or a numbered image sequence such as\n"
         "                        frames/%05d.png (default: a built-in demo clip of a keyed\n"
         "                        figure on transparency)\n"
         "  -o, --output FILE     .mp4 (H.264 over black), .mov (ProRes 4444 with alpha), .webm\n"
         "                        (VP9 with alpha), .png (one still: the last frame, with alpha)\n"
         "                        or a pattern such as out/%05d.png (a PNG sequence from 1)\n"
         "                        (default: out/demo.mp4, or out/<input name>.mp4, plus an\n"
         "                        opaque still beside it)\n"
         "  -y, --overwrite       replace output files that exist\n"
         "  -n, --no-overwrite    never replace them (without either: ask on a terminal,\n"
         "                        refuse otherwise); the input itself is never replaced\n"
         "  --no-audio, -an       leave the input's sound out (default: copied, trimmed to\n"
         "                        the frames rendered; re-encoded when the container needs it)\n"
         "  --codec NAME          video encoder: libx264 or libx265 (.mp4), prores_ks or qtrle\n"
         "                        (.mov), libvpx-vp9 (.webm)\n"
         "  --crf N               quality for H.264 and VP9, lower is better (default 18 / 30)\n"
         "  --preset NAME         H.264 speed against file size, ultrafast to veryslow\n"
         "                        (default medium; ultrafast for quick previews)\n"
         "  --pix-fmt NAME        encoder pixel format (default: yuv420p for .mp4,\n"
         "                        yuva444p10le for ProRes, argb for qtrle, yuva420p for .webm)\n"
         "\n"
         "Alpha for footage without it (the body Scope Person, the lines and debris follow)\n"
         "  --matte FILE          a clip, image or numbered sequence whose brightness (its alpha,\n"
         "                        when it has one) becomes the input's alpha, picture by picture\n"
         "                        by time, fitted to the input as the input is to the frame; a\n"
         "                        shorter matte holds its last picture, with a warning\n"
         "  --key KEYER           FFmpeg's chromakey, colorkey or lumakey with its options, as\n"
         "                        in ffmpeg: chromakey=color=green:similarity=0.12:blend=0.05,\n"
         "                        lumakey=threshold=0:tolerance=0.1:softness=0.05\n"
         "\n"
         "Frames and time\n"
         "  --size WxH            output size (default: the input's size; the demo is 640x360);\n"
         "                        the input is fitted inside, keeping its shape\n"
         "  --frames N            frames to render (default: up to the end of the input; 1 for\n"
         "                        a .png still; the demo clip is 6 s); past the end of the\n"
         "                        input its last picture is held, with a warning\n"
         "  --duration TIME       the same as a length of time\n"
         "  --fps F               frame rate; host time advances exactly 1/F per frame (default:\n"
         "                        the input's rate, the fastest if it varies; else 30)\n"
         "  --input-fps F         the rate of an image sequence (default: --fps, else 25)\n"
         "  --start TIME          host time and input position of the first frame (default 0);\n"
         "                        times are seconds (2.5, 2.5s, 500ms) or [hh:]mm:ss[.ms]\n"
         "                        (1:05, 00:01:05.250), as in ffmpeg\n"
         "\n"
         "Pieces of a long render, for many processes or machines\n"
         "  --segment K/N         renders piece K (from 1) of N: the whole render's frames\n"
         "                        split evenly by frame number, every frame in one piece;\n"
         "                        no sound (the join adds it); output .mp4, .mov or .webm\n"
         "  --preroll TIME        seconds rendered unwritten before a piece, so that motion,\n"
         "                        inertia and debris have built up as in one continuous\n"
         "                        render (default 3 s with --segment); with --start and\n"
         "                        --frames or --duration instead of --segment, makes those\n"
         "                        frames a piece (--start taken to the nearest frame)\n"
         "  --join OUT PIECES...  checks that the pieces fit (size, rate, encoding, frames\n"
         "                        with no gap or overlap) and joins them into OUT without\n"
         "                        encoding them again, with the sound of --input when given\n"
         "\n"
         "Parameters\n"
         "  --set NAME=VALUE      sets a parameter by name or display name (any case); options\n"
         "                        also take a label\n"
         "  --set NAME=A..B       moves a parameter linearly from A at the first frame to B at\n"
         "                        the last\n"
         "  --set-at T:NAME=VALUE sets a parameter from time T of host time on (2.5s, 1:07.5)\n"
         "  --params FILE         reads parameter values from a file (NAME = VALUE a line, #\n"
         "                        comments); --set options given as well win\n"
         "  --save-params FILE    writes every parameter's value at the first frame to FILE,\n"
         "                        in the same form, and renders as usual\n"
         "  --vary NAME=V1,V2,... renders the frame at --start once per value, after the second\n"
         "                        before it, into one labelled PNG contact sheet; twice for a\n"
         "                        grid of every pair (columns, then rows); --frames or\n"
         "                        --duration set how much comes before the frame shown\n"
         "  --list-params         prints the plugin's parameters, what they do, and exits\n"
         "\n"
         "Sound (the input's own, or --audio)\n"
         "  --audio FILE          follows this sound, and carries it into the output, instead\n"
         "                        of the input's\n"
         "  --link NAME=FEATURE[:LO..HI][:attack=MS,release=MS]\n"
         "                        moves a parameter with the sound: FEATURE is level, low,\n"
         "                        mid, high, onset or bar; LO..HI defaults to the parameter's\n"
         "                        range, attack and release (smoothing, ms) to 0; overrides\n"
         "                        --set, and a --set-at of the parameter takes it over\n"
         "  --trace FILE.csv      writes per frame: time, tempo, bar phase, the features and\n"
         "                        every parameter value sent\n"
         "  --plot FILE.png       draws the features and the linked parameters over time,\n"
         "                        on the beat grid\n"
         "\n"
         "  --plugin LIB          the plugin library (default: Kyvi Quorvelin, installed in\n"
         "                        ../lib/ffgl/ from this command's folder, or built next to it)\n"
         "  --device DEVICE       the EGL device to render on: a number from --device list,\n"
         "                        or software (default: a GPU when there is one)\n"
         "  -q, --quiet           no progress bar and no summary; warnings and errors only\n"
         "  --version             prints the version and exits\n"
         "\n"
         "With no arguments, renders the demo clip through Kyvi Quorvelin to out/demo.mp4 and\n"
         "out/demo_still.png.\n";
}

// KYVI_VERSION_TEXT is joined by literal concatenation, so it must expand to a string literal.
const char* VersionText() { return "ffgl-render " KYVI_VERSION_TEXT " (Kyvi Quorvelin headless FFGL 2 host)\n"; }

}  // namespace ffglrender
