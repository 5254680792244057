// A piece of a longer render, made on its own (another process, another
// machine) and joined to the others afterwards: --segment K/N, or the
// frames that --start and --frames/--duration name with --preroll. Frames
// are numbered on the whole render and split by number, so that N pieces
// hold each frame exactly once. Before its first frame a piece renders a
// preroll it does not write, so that the effect's history has built up as
// in one continuous render. Each piece records its place in its file's
// metadata, for the join to check.
#pragma once

#include "host/render/Options.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct AVDictionary;

namespace ffglrender {
struct Plan;

// Seconds rendered unwritten before a segment when --preroll is not given.
constexpr double kDefaultPrerollSeconds = 3.0;

// Where a piece stands in the whole render.
struct PieceRange {
  int first = 0;                                // the whole render's number of its first frame
  std::optional<int> end;                       // one past its last; none: to the end of the input
  std::optional<std::pair<int, int>> segment;   // K of N, when made by --segment
  double start = 0.0;                           // host time (and input position) of the whole's frame 0
  double fps = 0.0;
};

// Turns the plan of the whole render into the plan of the piece the
// options name. Throws ffglhost::HostError for a piece that cannot be made:
// an output that is not a video, a render with fewer frames than pieces.
void PlanPiece(Plan& plan, const Options& options);

// The metadata a piece's file carries, and the range read back from it:
// null when the file carries none (not a piece) or it cannot be read.
std::vector<std::pair<std::string, std::string>> PieceTags(const PieceRange& range);
std::optional<PieceRange> ReadPieceTags(const AVDictionary* metadata);

}  // namespace ffglrender
