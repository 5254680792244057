// The control panel: a Dear ImGui window built from a plugin's parameter
// table, so it serves any FFGL 2 effect. Sliders over each parameter's range
// (whole numbers for integers, with the unit where this host knows it),
// option lists with their labels, check boxes, buttons for events; display
// names as labels, grouped as the plugin groups them; right-click opens a
// parameter's menu: back to its default, and its link to the sound (the
// feature it follows, its range, attack and release). Above them: what is playing, the frame
// rate and frame times, the snapshot and parameter-file controls, and a
// meter per sound feature.
// Text and file parameters are shown but not edited (no text reaches a
// plugin through this host).
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/SoundFeatures.h"
#include "host/SoundLink.h"

#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace ffglhost {
class PluginInstance;
class PluginLibrary;
}  // namespace ffglhost

namespace ffglplay {

struct PanelStatus {
  std::string input;  // what is playing
  std::string renderer;  // the OpenGL renderer (GL_RENDERER) drawing it
  int width = 0, height = 0;
  double fps = 0.0;
  double frameMs = 0.0;         // between frames shown
  double pluginCpuMs = 0.0;     // the plugin's call on this thread
  std::optional<double> gpuMs;  // the plugin's work on the GPU, once known
  bool paused = false;
  std::string message;          // the last thing done or refused
  ffglhost::SoundFeatures sound;  // what the host hears, shown as meters
  const std::vector<ffglhost::SoundLink>* links = nullptr;  // the links in force
};

// What the user asked for through the panel this frame.
struct PanelRequests {
  bool snapshot = false, save = false, load = false, reset = false, pause = false;
  std::optional<ffglhost::SoundLink> link;  // a link made or changed in the editor
  std::optional<FFUInt32> unlink;           // a parameter no longer linked
};

struct WidgetRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class ParameterPanel {
 public:
  // Both must outlive the panel. Starts from the parameters' defaults.
  ParameterPanel(const ffglhost::PluginLibrary& library, ffglhost::PluginInstance& instance,
                 std::string parameterFile);

  // Sets a value as if the user had chosen it. Throws ffglhost::HostError
  // for a bad index or a value that is not finite.
  void Set(FFUInt32 index, float value);
  float Value(FFUInt32 index) const { return values_.at(index); }
  const std::vector<float>& Values() const { return values_; }
  void ResetAll();

  // Before each frame: ends the events that fired in the last one.
  void EndEvents();
  // Draws the panel (between PlayWindow::BeginFrame and EndFrame).
  PanelRequests Draw(const PanelStatus& status);

  // The parameter file named in the panel.
  std::string ParameterFilePath() const { return pathBuffer_.data(); }
  // Where a parameter's control was drawn in the last frame, in window
  // pixels; null when it was not drawn (hidden, or the panel is closed).
  std::optional<WidgetRect> Where(FFUInt32 index) const;
  // The same for an item of an open parameter menu, by its text ("follows",
  // a feature's name).
  std::optional<WidgetRect> WhereItem(std::string_view text) const;

 private:
  void DrawParameter(std::size_t i, const PanelStatus& status, PanelRequests& requests);
  void DrawLinkEditor(const ffglhost::ParameterInfo& p, const ffglhost::SoundLink* link, PanelRequests& requests);

  const ffglhost::PluginLibrary& library_;
  ffglhost::PluginInstance& instance_;
  std::vector<float> values_;
  std::vector<std::string> formats_;  // the slider's number format, with the unit
  std::vector<std::string> meanings_;  // tooltips; empty when unknown
  std::vector<FFUInt32> firedEvents_;
  std::vector<std::optional<WidgetRect>> where_;
  std::vector<std::pair<std::string, WidgetRect>> items_;  // the open menu's, last frame
  std::vector<char> pathBuffer_;
};

}  // namespace ffglplay
