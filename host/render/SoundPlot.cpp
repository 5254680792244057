/*
 * Records sound features and linked parameter values frame by frame, then draws them as stacked
 * lanes over a time axis into a PNG. The constructor fixes seven feature lanes followed by the
 * caller's linked lanes and reserves room for them. Add appends one sample to every lane, along
 * with the time and bar phase. Write scales time to columns and draws the beat grid from the bar
 * phase. It then draws each lane's stepped trace and labels and a seconds ruler, and writes the
 * file.
 */
#include "host/render/SoundPlot.h"

#include "host/PendingFile.h"
#include "host/PngFile.h"
#include "host/render/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffglrender {
namespace {

constexpr int kLaneHeight = 56, kLaneGap = 8, kLeft = 120, kRight = 16, kTop = 24, kBottom = 28;
constexpr int kPlotWidth = 1200;
constexpr ffglhost::Rgba8 kBackground{24, 24, 28, 255}, kLaneBack{36, 36, 42, 255}, kBeat{64, 64, 72, 255},
    kBar{120, 120, 136, 255}, kText{220, 220, 220, 255};
constexpr ffglhost::Rgba8 kFeatureColours[] = {{240, 200, 80, 255}, {240, 120, 80, 255}, {120, 220, 120, 255},
                                               {110, 170, 250, 255}, {240, 90, 200, 255}, {180, 180, 180, 255},
                                               {250, 250, 250, 255}};
constexpr ffglhost::Rgba8 kLinkColour{90, 230, 230, 255};

// Pictures are stored bottom row first; the plot is drawn from the top.
void Put(ffglhost::Image& picture, int x, int top, ffglhost::Rgba8 colour) {
  // Points outside the picture are dropped, so lines and ticks near the edges need no clipping of
  // their own.
  if (x < 0 || top < 0 || x >= picture.width || top >= picture.height) return;
  picture.Set(x, picture.height - 1 - top, colour);
}

void Fill(ffglhost::Image& picture, int left, int top, int width, int height, ffglhost::Rgba8 colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) Put(picture, x, y, colour);
}

std::string Number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

SoundPlot::SoundPlot(const std::vector<PlotLane>& linked, int frames) {
  // Reserves 64 frames of slack beyond the plan, and counts a zero or negative frame count as one
  // frame.
  const auto room = static_cast<std::size_t>(std::max(frames, 1)) + 64;
  lanes_ = {{"tempo bpm", 40.0f, 220.0f, {}}, {"level", 0, 1, {}}, {"low", 0, 1, {}}, {"mid", 0, 1, {}},
            {"high", 0, 1, {}},               {"onset", 0, 1, {}}, {"bar phase", 0, 1, {}}};
  // featureLanes_ marks where the feature lanes end. Add fills the lanes past it from
  // linkedValues, and Write colours them with kLinkColour.
  featureLanes_ = lanes_.size();
  lanes_.insert(lanes_.end(), linked.begin(), linked.end());
  for (PlotLane& lane : lanes_) lane.values.reserve(room);
  seconds_.reserve(room);
  barPhase_.reserve(room);
}

void SoundPlot::Add(double seconds, const ffglhost::SoundFeatures& f, const float* linkedValues) {
  seconds_.push_back(seconds);
  barPhase_.push_back(f.barPhase);
  const float features[] = {f.bpm, f.level, f.low, f.mid, f.high, f.onset, f.barPhase};
  for (std::size_t i = 0; i < lanes_.size(); ++i)
    lanes_[i].values.push_back(i < featureLanes_ ? features[i] : linkedValues[i - featureLanes_]);
}

void SoundPlot::Write(const std::string& path) const {
  const int lanes = static_cast<int>(lanes_.size());
  const int height = kTop + lanes * (kLaneHeight + kLaneGap) + kBottom;
  ffglhost::Image picture(kLeft + kPlotWidth + kRight, height, kBackground);
  const std::size_t n = seconds_.size();
  // With no frames t0 is 0, and with one frame t1 is t0+1, so a single frame does not give the
  // column scale a zero span.
  const double t0 = n ? seconds_.front() : 0.0, t1 = n > 1 ? seconds_.back() : t0 + 1.0;
  // Maps time linearly onto the plot: t0 falls on column kLeft (120) and t1 on kLeft+1199.
  const auto column = [&](double t) { return kLeft + static_cast<int>(std::lround((t - t0) / (t1 - t0) * (kPlotWidth - 1))); };
  const int laneBottom = kTop + lanes * (kLaneHeight + kLaneGap);
  for (int l = 0; l < lanes; ++l) Fill(picture, kLeft, kTop + l * (kLaneHeight + kLaneGap), kPlotWidth, kLaneHeight, kLaneBack);
  // The beat grid: where the bar phase passes a quarter (a beat) or wraps (a bar).
  for (std::size_t i = 1; i < n; ++i) {
    // Gives the beat index within the bar: phase 0.3 gives 1 and 0.55 gives 2. A change between
    // frames marks a beat, and a phase that drops marks a bar.
    const int before = static_cast<int>(std::floor(barPhase_[i - 1] * 4.0f)), now = static_cast<int>(std::floor(barPhase_[i] * 4.0f));
    if (before == now) continue;
    const bool bar = barPhase_[i] < barPhase_[i - 1];
    for (int y = kTop; y < laneBottom; ++y) Put(picture, column(seconds_[i]), y, bar ? kBar : kBeat);
  }
  for (int l = 0; l < lanes; ++l) {
    const PlotLane& lane = lanes_[static_cast<std::size_t>(l)];
    const int top = kTop + l * (kLaneHeight + kLaneGap);
    const ffglhost::Rgba8 colour = static_cast<std::size_t>(l) < featureLanes_ ? kFeatureColours[l] : kLinkColour;
    DrawText(picture, 6, top + 4, lane.label, 1, colour);
    if (l == 0 && n > 0) DrawText(picture, 6, top + 16, Number(lane.values.back(), "%.1f at the end"), 1, colour);
    const bool tempo = l == 0;
    DrawText(picture, 6, top + kLaneHeight - 10,
             Number(lane.min, tempo ? "%.0f" : "%.3g") + ".." + Number(lane.max, tempo ? "%.0f" : "%.3g"), 1, kText);
    int lastX = -1, lastY = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const float span = lane.max - lane.min;
      // Values are scaled into the lane's range and clamped, so an out-of-range value sits on the
      // lane's edge. A zero-width range puts every value at the bottom.
      const float along = span != 0.0f ? std::clamp((lane.values[i] - lane.min) / span, 0.0f, 1.0f) : 0.0f;
      const int y = top + kLaneHeight - 1 - static_cast<int>(std::lround(along * (kLaneHeight - 1)));
      const int x = column(seconds_[i]);
      // The first point starts the line at itself, so nothing is drawn from the plot's left edge.
      if (lastX < 0) lastX = x, lastY = y;
      // Joined up: steps between frames, so that a jump shows as a line.
      for (int xx = lastX; xx <= x; ++xx) Put(picture, xx, lastY, colour);
      for (int yy = std::min(y, lastY); yy <= std::max(y, lastY); ++yy) Put(picture, x, yy, colour);
      lastX = x, lastY = y;
    }
  }
  // Seconds along the bottom, about every 100 pixels.
  const double step = std::max(0.001, std::pow(10.0, std::ceil(std::log10((t1 - t0) / 12.0))));
  // The 1e-9 slack keeps a tick that lands exactly on t1 from being lost to rounding.
  for (double t = std::ceil(t0 / step) * step; t <= t1 + 1e-9; t += step) {
    const int x = column(t);
    for (int y = laneBottom; y < laneBottom + 4; ++y) Put(picture, x, y, kText);
    DrawText(picture, x - 6, laneBottom + 8, Number(t, "%g s"), 1, kText);
  }
  DrawText(picture, kLeft, 6, "sound and linked parameters over host time; grey lines: beats, light lines: bars", 1, kText);
  // Commit comes only after WritePng returns, so an exception from writing skips it.
  ffglhost::PendingFile file(path);
  ffglhost::WritePng(file.Stream(), picture, path);
  file.Commit();
}

}  // namespace ffglrender
