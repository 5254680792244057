/*
 * MakePlan fills a Plan step by step, with each step reading what the earlier ones set. Size and
 * rate come from the options, then the input, then defaults. Next come the output name, the frame
 * count, the contact sheet's changes, the even-size fit, the piece, the depth and the still.
 * PlannedFrames reads plan.fps and plan.output, and FitSizeToEncoder reads plan.video, so that
 * order must hold. NamesToClaim turns the finished plan into the list of files: one per frame for
 * a sequence output, else the single output, plus the still when there is one.
 */
#include "host/render/RenderPlan.h"

#include "host/HostError.h"
#include "host/DemoClip.h"
#include "host/MediaReader.h"
#include "host/render/OutputGuard.h"
#include "host/render/OutputSink.h"
#include "host/render/PiecePlan.h"
#include "host/render/SequencePattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace ffglrender {
using ffglhost::HostError;

namespace {

constexpr double kDefaultFps = 30.0;
constexpr double kSequenceFps = 25.0;
// The demo still shows the figure just after it stopped, turning round.
constexpr double kDemoStillSeconds = 3.3;
constexpr double kContactSheetLeadSeconds = 1.0;

// Rounds to the nearest frame but never gives fewer than one: 0.01 s at 30 fps is lround(0.3) = 0,
// so 1.
int SecondsToFrames(double seconds, double fps) { return std::max(1, static_cast<int>(std::lround(seconds * fps))); }

// "shots/take_%04d.png" -> "take"; "frames/%05d.png" -> "frames" (the folder).
std::string SequenceName(const std::string& pattern) {
  const std::filesystem::path path(pattern);
  // Strips a printf-style frame counter such as %04d or %d, so "take_%04d" becomes "take_" before
  // the separators are trimmed.
  std::string stem = std::regex_replace(path.stem().string(), std::regex("%0?[0-9]*d"), "");
  const auto separator = [](char c) { return c == '_' || c == '-' || c == '.' || c == ' '; };
  while (!stem.empty() && separator(stem.back())) stem.pop_back();
  while (!stem.empty() && separator(stem.front())) stem.erase(stem.begin());
  // A stem that was nothing but the counter falls back to the name of the folder the pattern sits
  // in, resolved through the absolute path so a bare "%05d.png" still finds one.
  if (stem.empty()) stem = std::filesystem::absolute(path).parent_path().filename().string();
  // A leftover '%' means the counter was of another form than the regex takes, and "sequence" is
  // used rather than a name holding it.
  return stem.empty() || stem.find('%') != std::string::npos ? "sequence" : stem;
}

std::string DefaultOutput(const Options& o, const OutputGuard& guard) {
  // With --vary the render makes one PNG contact sheet, not a video.
  const std::string ending = o.variations.empty() ? ".mp4" : "_vary.png";
  if (!o.input) return "out/demo" + ending;
  // Any '%' in the input marks it as a numbered image sequence.
  const bool pattern = o.input->find('%') != std::string::npos;
  const std::string stem = pattern ? SequenceName(*o.input) : std::filesystem::path(*o.input).stem().string();
  const std::string name = "out/" + (stem.empty() ? std::string("render") : stem);
  // An input that already lives in out/ keeps its name; the render gets another.
  return guard.IsInput(name + ending) ? name + "_fx" + ending : name + ending;
}

// Precedence: --frames, then --duration, then one frame for a still output or still input, then
// the demo clip's length, and last the input's remaining length, which only estimates the count
// and sets untilInputEnds.
int PlannedFrames(const Options& o, const ffglhost::MediaReader* reader, const Plan& plan, bool& untilInputEnds) {
  untilInputEnds = false;
  if (o.frames) return *o.frames;
  if (o.duration) return SecondsToFrames(*o.duration, plan.fps);
  if (IsStillOutput(plan.output) || (reader && reader->IsStill())) return 1;
  if (!reader) return SecondsToFrames(ffglhost::kDemoClipSeconds, plan.fps);
  untilInputEnds = true;
  const auto duration = reader->Duration();
  // An unknown duration, or a --start at or past the end, still plans one frame.
  return duration && *duration > o.start ? SecondsToFrames(*duration - o.start, plan.fps) : 1;
}

// A 4:2:0 or 4:2:2 encoding needs an even size: rounded down, with a note.
void FitSizeToEncoder(Plan& plan, const Options& o) {
  const std::string container = VideoContainer(plan.output);
  // Outputs with no video container take no encoder options, so giving any of them is an error.
  if (container.empty()) {
    if (o.codec || o.crf || o.preset || o.pixFmt)
      throw HostError("--codec, --crf, --preset and --pix-fmt apply to video outputs (.mp4, .mov, .webm)");
    return;
  }
  const std::string pixFmt = VideoPixelFormat(container, plan.video);
  if (!NeedsEvenSize(pixFmt) || (plan.width % 2 == 0 && plan.height % 2 == 0)) return;
  // Clearing the low bit rounds an odd size down, 641 to 640; the max keeps at least 2, so a size
  // of 1 becomes 2.
  const int width = std::max(2, plan.width & ~1), height = std::max(2, plan.height & ~1);
  std::fprintf(stderr, "ffgl-render: note: %s needs an even size; rendering %dx%d instead of %dx%d\n", pixFmt.c_str(),
               width, height, plan.width, plan.height);
  // The plan and its video settings are changed together so the render and the encoder agree on
  // the size.
  plan.width = plan.video.width = width;
  plan.height = plan.video.height = height;
}

// A contact sheet's cells show the frame at --start after the frames before
// it (a second, or --frames / --duration), so that the effect's motion,
// inertia and debris have built up; fewer when the input starts sooner.
void PlanContactSheet(Plan& plan, const Options& o) {
  if (!IsStillOutput(plan.output) || IsSequenceOutput(plan.output))
    throw HostError("--vary makes one PNG contact sheet: --output must end in .png, not " + plan.output);
  // By default, a second of lead-in plus the cell's own frame: 31 frames at 30 fps.
  int frames = o.frames     ? *o.frames
               : o.duration ? SecondsToFrames(*o.duration, plan.fps)
                            : SecondsToFrames(kContactSheetLeadSeconds, plan.fps) + 1;
  // Capped by the frames that fit between the input's start and --start: start 0.5 at 30 fps gives
  // floor(15) + 1 = 16; the 1e-9 stops a product just under a whole number from losing a frame.
  frames = std::min(frames, static_cast<int>(std::floor(o.start * plan.fps + 1e-9)) + 1);
  plan.frames = frames;
  // Moves the first frame back so the last lands on --start: 16 frames at 30 fps from 0.5 starts
  // at 0.5 - 15/30 = 0.
  plan.start = o.start - (frames - 1) / plan.fps;
  if (plan.start < 0.0) plan.start = 0.0;  // rounding: the first frame is at the input's start
  // The count is now exact, even for an input that would otherwise run to its end.
  plan.untilInputEnds = false;
}

}  // namespace

Plan MakePlan(const Options& o, const ffglhost::MediaReader* reader, const OutputGuard& guard) {
  Plan plan;
  plan.width = ffglhost::kDemoWidth, plan.height = ffglhost::kDemoHeight;
  if (o.size) std::tie(plan.width, plan.height) = *o.size;
  else if (reader) plan.width = reader->Width(), plan.height = reader->Height();
  plan.fps = kDefaultFps;
  if (o.fps) plan.fps = *o.fps;
  else if (reader && reader->IsSequence()) plan.fps = o.inputFps.value_or(kSequenceFps);
  else if (reader && reader->FrameRate()) {
    plan.fps = *reader->FrameRate();
    plan.fastestOfVariableRate = reader->IsVariableRate();
  }
  plan.start = o.start;
  plan.input = o.input.value_or("");
  plan.output = o.output.value_or(DefaultOutput(o, guard));
  plan.frames = PlannedFrames(o, reader, plan, plan.untilInputEnds);
  if (!o.variations.empty()) PlanContactSheet(plan, o);
  // By default ramps span the whole run; PlanPiece, run only with --segment or --preroll, comes
  // after and may change them.
  plan.rampLast = plan.frames - 1;
  // Built before FitSizeToEncoder, which reads the pixel format from it and may shrink its size.
  plan.video = VideoSettings{plan.width, plan.height, plan.fps, o.codec, o.crf, o.preset, o.pixFmt};
  FitSizeToEncoder(plan, o);
  if (o.segment || o.preroll) PlanPiece(plan, o);
  const std::string container = VideoContainer(plan.output);
  const bool deepOutput = !container.empty() && IsDeepPixelFormat(VideoPixelFormat(container, plan.video));
  // 16 bits a channel when either end holds more than 8, set in the plan and the encoder's
  // settings alike.
  if (deepOutput || (reader && reader->IsDeep())) plan.depth = plan.video.pictureDepth = ffglhost::SampleDepth::k16;
  // The extra still is made only for a default-named plain render, not for a chosen output, a
  // contact sheet or a piece.
  if (!o.output && o.variations.empty() && !o.segment && !o.preroll) {
    std::filesystem::path still(plan.output);
    plan.still = (still.parent_path() / (still.stem().string() + "_still.png")).string();
    // With an input, the middle of the render: 90 frames at 30 fps gives 1.5 s, frame 45; for the
    // demo, 3.3 s into the clip less --start.
    const double at = reader ? plan.frames / (2.0 * plan.fps) : kDemoStillSeconds - o.start;
    // The clamp keeps the frame in range, such as 0 when --start lies past 3.3 s.
    plan.stillFrame = std::clamp(static_cast<int>(std::lround(at * plan.fps)), 0, plan.frames - 1);
  }
  return plan;
}

std::vector<std::string> NamesToClaim(const Plan& plan) {
  std::vector<std::string> names;
  // A sequence output is claimed as each of its frame names, numbered from 1 to the planned count.
  if (const auto pattern = SequencePattern::Parse(plan.output); pattern && IsSequenceOutput(plan.output))
    for (int n = 1; n <= plan.frames; ++n) names.push_back(pattern->Name(n));
  else
    names.push_back(plan.output);
  if (plan.still) names.push_back(*plan.still);
  return names;
}

}  // namespace ffglrender
