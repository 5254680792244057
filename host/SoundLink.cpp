/*
 * Parses sound links from text and smooths features into parameter values. ParseSoundLink finds
 * the parameter, then ParseSoundLinkFor reads the feature, an optional range and optional times,
 * and Text writes a link back in that form. LinkFollower keeps links_ and followed_ index for
 * index. Step moves each followed value toward its feature, and Value maps it onto the link's
 * range for SetOn and Apply.
 */
#include "host/SoundLink.h"

#include "host/CommandLine.h"
#include "host/HostError.h"
#include "host/ParameterFile.h"
#include "host/PluginInstance.h"

#include <algorithm>
#include <cmath>

namespace ffglhost {
namespace {

std::optional<float> Number(std::string_view text) {
  const auto value = ParseNumber<float>(std::string(text));
  // Infinity and NaN are rejected as well as unparsable text.
  return value && std::isfinite(*value) ? value : std::nullopt;
}

std::string FeatureList() {
  std::string list;
  for (std::string_view name : kSoundFeatureNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

// "attack=10,release=250", either or both, in any order.
void ParseTimes(SoundLink& link, std::string_view text, const std::string& what) {
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Items are split at commas, and a later item for the same key overwrites an earlier one. An
    // empty item, as in "attack=1,,release=2", fails.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    const auto ms = equals == std::string_view::npos ? std::nullopt : Number(item.substr(equals + 1));
    if (!ms || *ms < 0.0f || (key != "attack" && key != "release"))
      throw HostError(what + ": expected attack=MS,release=MS (milliseconds of 0 or more), not \"" + std::string(item) + "\"");
    (key == "attack" ? link.attackMs : link.releaseMs) = *ms;
  }
}

}  // namespace

std::string SoundLink::Text() const {
  std::string text = std::string(SoundFeatureName(feature)) + ":" + ExactText(lo) + ".." + ExactText(hi);
  // When either time is nonzero both are written. With both 0 the part is left out, which reads
  // back as the same zeros.
  if (attackMs > 0.0f || releaseMs > 0.0f) text += ":attack=" + ExactText(attackMs) + ",release=" + ExactText(releaseMs);
  return text;
}

bool CanFollowSound(const ParameterInfo& p) {
  return !p.IsOption() && !p.IsText() && p.type != fftype::BOOLEAN && p.type != fftype::EVENT;
}

SoundLink ParseSoundLinkFor(const ParameterInfo& p, std::string_view linkText) {
  const std::string what = "link " + p.name + "=" + std::string(linkText);
  if (!CanFollowSound(p))
    throw HostError(what + ": " + p.name + " is " + (p.IsOption() ? "an " : "a ") + p.TypeName() +
                    " parameter; only parameters with a range of values can follow the sound");
  SoundLink link;
  link.index = p.index;
  link.parameter = p.name;
  link.lo = p.min;
  link.hi = p.max;
  const std::size_t colon = linkText.find(':');
  const std::string_view featureName = linkText.substr(0, colon);
  const auto feature = FindSoundFeature(featureName);
  if (!feature)
    throw HostError(what + ": unknown feature \"" + std::string(featureName) + "\" (one of " + FeatureList() + ")");
  link.feature = *feature;
  std::string_view rest = colon == std::string_view::npos ? std::string_view() : linkText.substr(colon + 1);
  // The part before the next ':' is a range only when it holds no '='. So in "0.2..0.9:attack=10"
  // the range is "0.2..0.9", and "attack=10" is left for ParseTimes.
  if (const std::size_t dots = rest.find(".."); dots != std::string_view::npos && rest.substr(0, rest.find(':')).find('=') == std::string_view::npos) {
    const std::size_t end = rest.find(':');
    const std::string_view range = rest.substr(0, end);
    const auto lo = Number(range.substr(0, dots)), hi = Number(range.substr(dots + 2));
    if (!lo || !hi) throw HostError(what + ": expected a range LO..HI such as 0.2..0.9, not \"" + std::string(range) + "\"");
    // lo may exceed hi: 0.9..0.2 passes this check and makes the value fall as the feature rises,
    // since Value maps 0 to lo and 1 to hi.
    if (std::min(*lo, *hi) < p.min || std::max(*lo, *hi) > p.max)
      throw HostError(what + ": the range " + ExactText(*lo) + ".." + ExactText(*hi) + " goes outside " + p.name + "'s " +
                      ExactText(p.min) + " to " + ExactText(p.max));
    link.lo = *lo, link.hi = *hi;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (!rest.empty()) ParseTimes(link, rest, what);
  return link;
}

SoundLink ParseSoundLink(std::string_view text, const std::vector<ParameterInfo>& table) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw HostError("link \"" + std::string(text) + "\": expected NAME=FEATURE[:LO..HI][:attack=MS,release=MS]");
  const std::string_view name = text.substr(0, equals);
  const ParameterInfo* p = FindParameterIn(table, name);
  if (!p) throw HostError("link " + std::string(text) + ": unknown parameter \"" + std::string(name) + "\"");
  return ParseSoundLinkFor(*p, text.substr(equals + 1));
}

void AddSoundLink(std::vector<SoundLink>& links, SoundLink link) {
  // Unlike LinkFollower::Set, the replacement moves to the end instead of keeping the old link's
  // place.
  std::erase_if(links, [&](const SoundLink& l) { return l.index == link.index; });
  links.push_back(std::move(link));
}

LinkFollower::LinkFollower(std::vector<SoundLink> links) : links_(std::move(links)), followed_(links_.size(), 0.0f) {}

void LinkFollower::Step(const SoundFeatures& features, double seconds) {
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const float target = FeatureValue(features, links_[i].feature);
    // Attack applies when the target is above the followed value, release otherwise. A time of 0,
    // or the first step since construction or Restart, jumps straight to the target.
    const float ms = target > followed_[i] ? links_[i].attackMs : links_[i].releaseMs;
    if (!started_ || ms <= 0.0f) {
      followed_[i] = target;
      continue;
    }
    // Exponential approach with time constant ms. At seconds = 1/60, a 10 ms attack covers about
    // 81% of the gap and a 250 ms release about 6.5%.
    const auto share = static_cast<float>(1.0 - std::exp(-seconds * 1000.0 / ms));
    followed_[i] += (target - followed_[i]) * share;
  }
  started_ = true;
}

void LinkFollower::Set(SoundLink link) {
  for (std::size_t i = 0; i < links_.size(); ++i)
    if (links_[i].index == link.index) {
      links_[i] = std::move(link);
      return;
    }
  links_.push_back(std::move(link));
  // A new link's followed value starts at 0, so once steps have begun it eases up from 0 rather
  // than jumping to its feature.
  followed_.push_back(0.0f);
}

void LinkFollower::Remove(FFUInt32 index) {
  for (std::size_t i = 0; i < links_.size(); ++i)
    if (links_[i].index == index) {
      links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
      followed_.erase(followed_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

const SoundLink* LinkFollower::Find(FFUInt32 index) const {
  for (const SoundLink& l : links_)
    if (l.index == index) return &l;
  return nullptr;
}

float LinkFollower::Value(std::size_t i) const {
  const SoundLink& l = links_[i];
  // For lo 0.2, hi 0.9 and a followed value of 0.5 this gives 0.55.
  return l.lo + (l.hi - l.lo) * followed_[i];
}

void LinkFollower::SetOn(PluginInstance& instance, std::size_t i) const { instance.SetParameter(links_[i].index, Value(i)); }

}  // namespace ffglhost
