/*
 * Draws an ImGui panel with the player's status, sound meters and one control per visible
 * parameter, and passes the user's presses back as PanelRequests. values_ mirrors what was last
 * sent to the instance, since Set writes both, while formats_ and meanings_ are built once per
 * parameter from the notes. Each Draw clears and refills where_ and items_ with the screen
 * rectangles of the controls and menu items it drew. Where and WhereItem then report those
 * rectangles to a scripted mouse on the following frame. An event parameter is set to 1 when its
 * button is pressed, and EndEvents sets every event fired since its last call back to 0.
 */
#include "host/play/ParameterPanel.h"

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ParameterNotes.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ffglplay {
namespace {

// The path is edited in place in a fixed buffer of this size, with the last byte kept for the
// terminator.
constexpr std::size_t kPathCapacity = 1024;

// A unit as ImGui prints it after the number: "%" must be doubled.
std::string Escaped(std::string_view unit) {
  // Each percent sign is doubled, so a unit "%" after "%.3f" becomes " %%" and prints as "0.500
  // %".
  std::string text;
  for (char c : unit) text += c == '%' ? std::string("%%") : std::string(1, c);
  return text;
}

// A meter per feature the links can follow, and the tempo.
void DrawMeters(const ffglhost::SoundFeatures& f) {
  ImGui::Text("sound: %.1f bpm, %.1f dB", f.bpm, f.levelDb);
  for (std::size_t i = 0; i < ffglhost::kSoundFeatureNames.size(); ++i) {
    const auto feature = static_cast<ffglhost::SoundFeature>(i);
    const std::string name(ffglhost::kSoundFeatureNames[i]);
    // The label is left empty so that the feature's name can stand beside the bar, which takes 60%
    // of the remaining width.
    ImGui::ProgressBar(ffglhost::FeatureValue(f, feature), ImVec2(ImGui::GetContentRegionAvail().x * 0.6f, 0), "");
    ImGui::SameLine();
    ImGui::TextUnformatted(name.c_str());
  }
}

}  // namespace

ParameterPanel::ParameterPanel(const ffglhost::PluginLibrary& library, ffglhost::PluginInstance& instance,
                               std::string parameterFile)
    : library_(library), instance_(instance), pathBuffer_(kPathCapacity, '\0') {
  const auto& parameters = library_.Parameters();
  for (const ffglhost::ParameterInfo& p : parameters) {
    // values_ starts from each parameter's default; it is not read back from the instance.
    values_.push_back(p.defaultValue);
    const ffglhost::ParameterNote* note = ffglhost::FindParameterNote(library_.Identity().uniqueId, p.name);
    const std::string unit = note && !note->unit.empty() ? " " + Escaped(note->unit) : "";
    // For example, an integer with unit "Hz" gets "%d Hz", and a float with unit "%" gets "%.3f
    // %%".
    formats_.push_back((p.type == fftype::INTEGER ? "%d" : "%.3f") + unit);
    meanings_.emplace_back(note ? std::string(note->meaning) : std::string());
  }
  // There is one slot per parameter, indexed by position, the same position DrawParameter uses as
  // the parameter index.
  where_.resize(parameters.size());
  // At most 1023 characters are copied. The last byte stays '\0' from the fill, so a longer path
  // is cut but still terminated.
  std::strncpy(pathBuffer_.data(), parameterFile.c_str(), kPathCapacity - 1);
}

void ParameterPanel::Set(FFUInt32 index, float value) {
  instance_.SetParameter(index, value);
  // at() throws for an index beyond the parameters.
  values_.at(index) = value;
}

void ParameterPanel::ResetAll() {
  for (const ffglhost::ParameterInfo& p : library_.Parameters()) Set(p.index, p.defaultValue);
}

void ParameterPanel::EndEvents() {
  // Each fired event goes back to 0 here, so one press gives one pulse of 1.
  for (FFUInt32 index : firedEvents_) Set(index, 0.0f);
  firedEvents_.clear();
}

std::optional<WidgetRect> ParameterPanel::WhereItem(std::string_view text) const {
  for (const auto& [item, rect] : items_)
    if (item == text) return rect;
  return std::nullopt;
}

std::optional<WidgetRect> ParameterPanel::Where(FFUInt32 index) const {
  // An index beyond the parameters, or a control not drawn in the last frame, gives nullopt.
  return index < where_.size() ? where_[index] : std::nullopt;
}

PanelRequests ParameterPanel::Draw(const PanelStatus& status) {
  PanelRequests requests;
  // Last frame's rectangles are cleared first, so anything not drawn now reports nothing: a
  // collapsed window, a hidden parameter or a closed menu.
  std::fill(where_.begin(), where_.end(), std::nullopt);
  items_.clear();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, std::max(200.0f, viewport->Size.y - 16)), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  // A collapsed window still needs End. It returns no requests, and where_ stays cleared.
  if (!ImGui::Begin(library_.Identity().name.c_str())) {
    ImGui::End();
    return requests;
  }
  ImGui::TextWrapped("%s, %dx%d", status.input.c_str(), status.width, status.height);
  ImGui::Text("%.1f fps, %.1f ms a frame", status.fps, status.frameMs);
  ImGui::TextWrapped("on %s", status.renderer.c_str());
  if (status.gpuMs) ImGui::Text("plugin: %.2f ms on this thread, %.2f ms on the GPU", status.pluginCpuMs, *status.gpuMs);
  else ImGui::Text("plugin: %.2f ms on this thread", status.pluginCpuMs);
  requests.snapshot = ImGui::Button("Snapshot (S)");
  ImGui::SameLine();
  requests.pause = ImGui::Button(status.paused ? "Resume (Space)" : "Pause (Space)");
  ImGui::SameLine();
  requests.reset = ImGui::Button("Defaults (R)");
  // The negative width leaves room on the right for the Save and Load buttons.
  ImGui::SetNextItemWidth(-110);
  ImGui::InputText("##file", pathBuffer_.data(), pathBuffer_.size());
  ImGui::SameLine();
  requests.save = ImGui::Button("Save");
  ImGui::SameLine();
  requests.load = ImGui::Button("Load");
  if (!status.message.empty()) ImGui::TextWrapped("%s", status.message.c_str());
  DrawMeters(status.sound);
  ImGui::Separator();

  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
  std::string_view group;
  for (std::size_t i = 0; i < library_.Parameters().size(); ++i) {
    const ffglhost::ParameterInfo& p = library_.Parameters()[i];
    if (!p.visible) continue;
    // A header is printed only when the group changes from the previous visible parameter, and an
    // empty group prints none.
    if (p.group != group) {
      group = p.group;
      if (!group.empty()) {
        ImGui::Spacing();
        ImGui::TextDisabled("%s", p.group.c_str());
      }
    }
    DrawParameter(i, status, requests);
  }
  ImGui::PopItemWidth();
  ImGui::End();
  return requests;
}

void ParameterPanel::DrawParameter(std::size_t i, const PanelStatus& status, PanelRequests& requests) {
  const ffglhost::ParameterInfo& p = library_.Parameters()[i];
  const auto index = static_cast<FFUInt32>(i);
  const char* label = p.displayName.c_str();
  float value = values_[i];
  bool changed = false;
  const float frameWidth = ImGui::CalcItemWidth();
  // The index is pushed as the ID, so parameters with the same display name do not clash in ImGui.
  ImGui::PushID(static_cast<int>(i));
  switch (p.type) {
    case fftype::BOOLEAN: {
      // Any stored value of 0.5 or more shows as on.
      bool on = value >= 0.5f;
      changed = ImGui::Checkbox(label, &on);
      value = on ? 1.0f : 0.0f;
      break;
    }
    case fftype::EVENT:
      if (ImGui::Button(label)) {
        changed = true;
        value = 1.0f;
        firedEvents_.push_back(index);
      }
      break;
    case fftype::OPTION: {
      const std::optional<std::size_t> element = p.ElementFor(value);
      // A value that matches no element shows as "?".
      const char* shown = element && *element < p.labels.size() ? p.labels[*element].c_str() : "?";
      if (ImGui::BeginCombo(label, shown)) {
        // The loop stops at the shorter of the labels and the element values.
        for (std::size_t e = 0; e < p.labels.size() && e < p.elementValues.size(); ++e) {
          const bool selected = element && *element == e;
          if (ImGui::Selectable(p.labels[e].c_str(), selected)) {
            changed = true;
            value = p.elementValues[e];
          }
          if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
      }
      break;
    }
    case fftype::INTEGER: {
      int whole = static_cast<int>(std::lround(value));
      // The integer range shrinks inward to whole numbers, so a range of 0.5 to 9.7 becomes a
      // slider from 1 to 9.
      changed = ImGui::SliderInt(label, &whole, static_cast<int>(std::ceil(p.min)), static_cast<int>(std::floor(p.max)),
                                 formats_[i].c_str());
      value = static_cast<float>(whole);
      break;
    }
    case fftype::TEXT:
    case fftype::FILE:
      ImGui::TextDisabled("%s: text, not editable here", label);
      break;
    default:
      // Ctrl+click lets a number be typed: kept inside the range.
      changed = ImGui::SliderFloat(label, &value, p.min, p.max, formats_[i].c_str());
      // Taking the min and max keeps the clamp valid even when the parameter's min exceeds its
      // max.
      value = std::clamp(value, std::min(p.min, p.max), std::max(p.min, p.max));
      break;
  }
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  // The control itself, without its label on the right.
  where_[i] = WidgetRect{min.x, min.y, std::min(max.x, min.x + frameWidth), max.y};
  if (!meanings_[i].empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", meanings_[i].c_str());
  const ffglhost::SoundLink* link = nullptr;
  // If several links share an index, the last one wins.
  if (status.links)
    for (const ffglhost::SoundLink& l : *status.links)
      if (l.index == index) link = &l;
  // The popup opens on a right click over the control just drawn. Text and file parameters get no
  // menu.
  if (!p.IsText() && ImGui::BeginPopupContextItem("menu")) {
    if (ImGui::MenuItem("Back to the default")) {
      changed = true;
      value = p.defaultValue;
    }
    if (ffglhost::CanFollowSound(p)) DrawLinkEditor(p, link, requests);
    ImGui::EndPopup();
  }
  if (link) {
    ImGui::SameLine();
    ImGui::TextDisabled("~%s", std::string(ffglhost::SoundFeatureName(link->feature)).c_str());
  }
  ImGui::PopID();
  // Only a finite value is sent, so a typed NaN or infinity is dropped.
  if (changed && std::isfinite(value)) Set(index, value);
}

// The feature a parameter follows (or none), its range within the
// parameter's, and its attack and release in milliseconds.
void ParameterPanel::DrawLinkEditor(const ffglhost::ParameterInfo& p, const ffglhost::SoundLink* link,
                                    PanelRequests& requests) {
  ImGui::Separator();
  const std::string shown = link ? std::string(ffglhost::SoundFeatureName(link->feature)) : "nothing";
  const auto remember = [this](std::string text) {
    items_.emplace_back(std::move(text), WidgetRect{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                                                    ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
  };
  // Once open, the list is a window of its own and the last item is none of ours.
  const bool open = ImGui::BeginCombo("follows", shown.c_str());
  // While the list is closed, the combo box itself is remembered as "follows". Once it is open,
  // its items are remembered instead.
  if (!open) remember("follows");
  if (open) {
    const bool none = ImGui::Selectable("nothing", !link);
    remember("nothing");
    // Choosing "nothing" asks for an unlink only when there is a link to remove.
    if (none && link) requests.unlink = p.index;
    for (std::size_t f = 0; f < ffglhost::kSoundFeatureNames.size(); ++f) {
      const auto feature = static_cast<ffglhost::SoundFeature>(f);
      const std::string name(ffglhost::kSoundFeatureNames[f]);
      const bool chosen = ImGui::Selectable(name.c_str(), link && link->feature == feature);
      remember(name);
      if (!chosen) continue;
      // A new link starts with the whole parameter range and zero attack and release. An existing
      // link keeps its settings and changes only its feature.
      ffglhost::SoundLink changed = link ? *link : ffglhost::SoundLink{p.index, p.name, feature, p.min, p.max, 0.0f, 0.0f};
      changed.feature = feature;
      requests.link = changed;
    }
    ImGui::EndCombo();
  }
  if (!link) return;
  ffglhost::SoundLink changed = *link;
  // The drag speed is a two-hundredth of the range per step, so a range of 0 to 1 moves by 0.005.
  bool edited = ImGui::DragFloatRange2("range", &changed.lo, &changed.hi, (p.max - p.min) / 200.0f, p.min, p.max, "%.3f",
                                       nullptr, ImGuiSliderFlags_AlwaysClamp);
  edited |= ImGui::DragFloat("attack ms", &changed.attackMs, 1.0f, 0.0f, 2000.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp);
  edited |= ImGui::DragFloat("release ms", &changed.releaseMs, 1.0f, 0.0f, 2000.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp);
  // The panel never changes links itself; the edited link goes back in the requests for the caller
  // to apply.
  if (edited) requests.link = changed;
}

}  // namespace ffglplay
