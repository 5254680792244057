/*
 * Turns the plan of a whole render into the plan of one piece, and writes and reads the metadata
 * tags that record where a piece sits. PlanPiece finds the piece's frame range in one of two ways:
 * by splitting the whole frame count with SegmentRange, or by converting --start into a frame
 * number. It then prepends a preroll of earlier frames and stores the range as tags on the video.
 * ReadPieceTags parses those tags back and gives nothing when the first frame, start or rate is
 * missing or unusable.
 */
#include "host/render/PiecePlan.h"

#include "host/FFmpegUtil.h"
#include "host/HostError.h"
#include "host/render/RenderPlan.h"
#include "host/render/VideoWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ffglrender {
using ffglhost::HostError;

namespace {

constexpr const char* kFirstKey = "ffgl_first_frame";
constexpr const char* kEndKey = "ffgl_end_frame";
constexpr const char* kSegmentKey = "ffgl_segment";
constexpr const char* kStartKey = "ffgl_render_start";
constexpr const char* kRateKey = "ffgl_fps";

// "out/clip.mp4" -> "out/clip_part2of8.mp4"
std::string SegmentName(const std::string& output, std::pair<int, int> segment) {
  std::filesystem::path path(output);
  const std::string stem = path.stem().string() + "_part" + std::to_string(segment.first) + "of" + std::to_string(segment.second);
  return (path.parent_path() / (stem + path.extension().string())).string();
}

// Piece K of N of frames 0..total-1, split by whole frame numbers.
PieceRange SegmentRange(const Plan& whole, std::pair<int, int> segment) {
  const auto [k, n] = segment;
  // Requiring at least as many frames as pieces gives every piece at least one frame, since the
  // whole divided by n is then at least 1.
  if (whole.frames < n)
    throw HostError("--segment " + std::to_string(k) + "/" + std::to_string(n) + ": the render has only " +
                    std::to_string(whole.frames) + " frames to split into " + std::to_string(n) + " pieces");
  // For example, 100 frames in 3 pieces give 0..33, 33..66 and 66..100. Neighbours share a
  // boundary number, so no frame is missed or repeated. The arithmetic is done in long long, so k
  // times frames cannot overflow an int.
  PieceRange range{static_cast<int>(static_cast<long long>(k - 1) * whole.frames / n), std::nullopt, segment, whole.start, whole.fps};
  // The last piece of a render that runs to the input's end runs there too,
  // however long the input really turns out to be.
  if (k < n || !whole.untilInputEnds) range.end = static_cast<int>(static_cast<long long>(k) * whole.frames / n);
  return range;
}

std::string Number(double value) {
  char text[40];
  // %.17g keeps enough digits for a double to read back equal, so the start and rate survive the
  // tags unchanged.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::optional<double> Tag(const AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  if (!entry) return std::nullopt;
  return ffglhost::ParseNumber<double>(entry->value);
}

}  // namespace

void PlanPiece(Plan& plan, const Options& o) {
  if (VideoContainer(plan.output).empty())
    throw HostError("a piece is a video (.mp4, .mov or .webm) so that pieces join, not " + plan.output);
  PieceRange range;
  int written = plan.frames;  // an estimate when the piece runs to the input's end
  if (o.segment) {
    range = SegmentRange(plan, *o.segment);
    // With no end, plan.frames stands in for the count. Piece 3 of the example above, 66 to 100,
    // writes 34 frames.
    written = range.end.value_or(plan.frames) - range.first;
    if (!o.output) plan.output = SegmentName(plan.output, *o.segment);
  } else {
    // Frames of their own are numbered from the input's start, so that
    // pieces made this way meet exactly: --start goes to the nearest frame.
    range.first = static_cast<int>(std::lround(plan.start * plan.fps));
    if (!plan.untilInputEnds) range.end = range.first + plan.frames;
    range.fps = plan.fps;
    plan.start = 0.0;
    plan.rampFirst = range.first;
    plan.rampLast = range.first + plan.frames - 1;
  }
  // The preroll cannot reach before frame 0. The default 3 s at 30 fps is 90 frames, but a piece
  // that begins at frame 40 gets only 40.
  const int preroll = std::min(range.first, static_cast<int>(std::lround(o.preroll.value_or(kDefaultPrerollSeconds) * plan.fps)));
  plan.piece = true;
  // offset is the whole-render number of the first frame rendered. The frames rendered are the
  // preroll plus the frames written.
  plan.offset = range.first - preroll;
  plan.preroll = preroll;
  plan.frames = preroll + written;
  // A piece that has an end stops there instead of running until the input ends.
  plan.untilInputEnds = plan.untilInputEnds && !range.end;
  plan.video.tags = PieceTags(range);
}

std::vector<std::pair<std::string, std::string>> PieceTags(const PieceRange& range) {
  std::vector<std::pair<std::string, std::string>> tags = {
      {kFirstKey, std::to_string(range.first)}, {kStartKey, Number(range.start)}, {kRateKey, Number(range.fps)}};
  if (range.end) tags.emplace_back(kEndKey, std::to_string(*range.end));
  if (range.segment)
    tags.emplace_back(kSegmentKey, std::to_string(range.segment->first) + "/" + std::to_string(range.segment->second));
  return tags;
}

std::optional<PieceRange> ReadPieceTags(const AVDictionary* metadata) {
  const auto first = Tag(metadata, kFirstKey), start = Tag(metadata, kStartKey), fps = Tag(metadata, kRateKey);
  // A missing tag, a negative first frame or a rate of zero or less makes the whole set
  // unreadable.
  if (!first || !start || !fps || *first < 0 || *fps <= 0.0) return std::nullopt;
  PieceRange range{static_cast<int>(*first), std::nullopt, std::nullopt, *start, *fps};
  if (const auto end = Tag(metadata, kEndKey)) range.end = static_cast<int>(*end);
  if (const AVDictionaryEntry* segment = av_dict_get(metadata, kSegmentKey, nullptr, 0)) {
    const std::string text = segment->value;
    const std::size_t slash = text.find('/');
    // Text with no slash is rejected by the check below, whatever the two parses give.
    const auto k = ffglhost::ParseNumber<int>(text.substr(0, slash)), n = ffglhost::ParseNumber<int>(text.substr(slash + 1));
    if (slash == std::string::npos || !k || !n) return std::nullopt;
    range.segment = std::make_pair(*k, *n);
  }
  return range;
}

}  // namespace ffglrender
