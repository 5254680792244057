/*
 * The constructor resolves every name against the plugin's parameter table and turns the parameter
 * file, --set and --set-at into two lists: tracks, each a start and end value for one parameter,
 * and changes sorted by time. The other methods only read these lists. Apply sets each track by
 * how far the frame is along the render, then lays over it the changes that have come, so a timed
 * change wins over a track of the same parameter.
 */
#include "host/render/Automation.h"

#include "host/HostError.h"
#include "host/ParameterInfo.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <algorithm>

namespace ffglrender {
namespace {

// Throws instead of returning null, so each caller always gets a valid entry.
const ffglhost::ParameterInfo& Resolve(const ffglhost::PluginLibrary& library, const std::string& name) {
  const ffglhost::ParameterInfo* p = ffglhost::FindParameterIn(library.Parameters(), name);
  if (!p) throw ffglhost::HostError("unknown parameter \"" + name + "\" (see --list-params)");
  return *p;
}

}  // namespace


Automation::Automation(const Options& options, const ffglhost::PluginLibrary& library,
                       const std::vector<ffglhost::ParameterFileEntry>& fromFile) {
  // File entries with a link are skipped; the rest become fixed tracks whose start and end are
  // equal.
  for (const ffglhost::ParameterFileEntry& e : fromFile)
    if (!e.link) tracks_.push_back({e.index, e.value, e.value});
  for (const Setting& s : options.settings) {
    const ffglhost::ParameterInfo& p = Resolve(library, s.name);
    if (s.rampTo && p.IsText()) throw ffglhost::HostError("parameter \"" + s.name + "\" holds text and cannot move");
    const float from = ffglhost::ParseParameterValue(p, s.value);
    const float to = s.rampTo ? ffglhost::ParseParameterValue(p, *s.rampTo) : from;
    // A later --set of the same parameter replaces an earlier one.
    std::erase_if(tracks_, [&](const Track& t) { return t.index == p.index; });
    tracks_.push_back({p.index, from, to});
  }
  for (const TimedSetting& s : options.timedSettings) {
    const ffglhost::ParameterInfo& p = Resolve(library, s.name);
    changes_.push_back({s.seconds, p.index, ffglhost::ParseParameterValue(p, s.value)});
  }
  // A stable sort keeps the command-line order of changes at the same second, so the one given
  // later is applied last and wins.
  std::stable_sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) { return a.seconds < b.seconds; });
}

std::vector<float> Automation::FirstValues(const std::vector<ffglhost::ParameterInfo>& table, double seconds) const {
  std::vector<float> values;
  for (const ffglhost::ParameterInfo& p : table) {
    // Starts from the default, takes a track's start value, then every change up to `seconds` in
    // time order, so the latest change at that time decides.
    float value = p.defaultValue;
    for (const Track& t : tracks_)
      if (t.index == p.index) value = t.from;
    for (const Change& c : changes_)
      if (c.index == p.index && c.seconds <= seconds + 1e-9) value = c.value;
    values.push_back(value);
  }
  return values;
}

bool Automation::Moves() const {
  return !changes_.empty() || std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.from != t.to; });
}

bool Automation::ChangedBy(FFUInt32 index, double seconds) const {
  for (const Change& c : changes_) {
    // Stopping at the first later change is valid only because the constructor sorted changes_ by
    // time.
    if (c.seconds > seconds + 1e-9) break;
    if (c.index == index) return true;
  }
  return false;
}

void Automation::Apply(ffglhost::PluginInstance& instance, int frame, int lastFrame, double seconds) const {
  // Frame 5 of lastFrame 10 gives 0.5, so a ramp 0..2 sets 1.0. With lastFrame 0 (a single frame)
  // there is no division and each track takes its start value.
  const double along = lastFrame > 0 ? std::clamp(static_cast<double>(frame) / lastFrame, 0.0, 1.0) : 0.0;
  for (const Track& t : tracks_)
    instance.SetParameter(t.index, static_cast<float>(t.from + (static_cast<double>(t.to) - t.from) * along));
  // Changes that have happened, in time order, so the latest wins. A tiny
  // margin keeps a change at a frame's exact time from slipping a frame.
  for (const Change& c : changes_) {
    if (c.seconds > seconds + 1e-9) break;
    instance.SetParameter(c.index, c.value);
  }
}

}  // namespace ffglrender
