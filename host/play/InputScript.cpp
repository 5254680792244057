/*
 * Turns a script file into actions sorted by time and replays them frame by frame through the same
 * paths as a user's keys and mouse. The constructor reads each line, cuts off comments, checks the
 * time, the verb and its arguments, and looks up parameter names in the library to get their
 * indices. Advance takes every action that is due before a frame. Keys and close go straight back
 * to the caller, while a click or choose becomes the current click and holds back everything after
 * it. ApplyMouse then plays that click over three frames by writing ImGui's mouse state, so both
 * calls must run on every frame for a click to finish.
 */
#include "host/play/InputScript.h"

#include "host/HostError.h"
#include "host/PluginLibrary.h"
#include "host/ParameterFile.h"
#include "host/CommandLine.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ffglplay {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only "ctrl+" is known as a modifier. For example, "Ctrl+S" lowercases to "ctrl+s", sets
// GLFW_MOD_CONTROL, leaves "s", and maps to GLFW_KEY_A + 18, because GLFW's letter codes run in
// order. "shift+a" or "f1" gives nullopt.
std::optional<ScriptKey> ParseKey(const std::string& text) {
  std::string name = Lower(text);
  ScriptKey key;
  if (name.rfind("ctrl+", 0) == 0) {
    key.mods = GLFW_MOD_CONTROL;
    name = name.substr(5);
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') key.key = GLFW_KEY_A + (name[0] - 'a');
  else if (name == "tab") key.key = GLFW_KEY_TAB;
  else if (name == "space") key.key = GLFW_KEY_SPACE;
  else if (name == "escape" || name == "esc") key.key = GLFW_KEY_ESCAPE;
  else return std::nullopt;
  return key;
}

}  // namespace

InputScript::InputScript(const std::string& path, const ffglhost::PluginLibrary& library) {
  // A folder opens as a stream that reads nothing; it must not pass for an
  // empty script.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw ffglhost::HostError("cannot read the script " + path + ": it is a folder");
  std::ifstream file(path);
  if (!file) throw ffglhost::HostError("cannot read the script " + path);
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string where = path + " line " + std::to_string(number);
    // The comment is cut before the words are split, so a blank line or a line that holds only a
    // comment yields no time and is skipped.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string time, verb;
    if (!(words >> time)) continue;
    // A missing verb stays empty and so ends up at the unknown-action error below.
    words >> verb;
    Action action;
    const std::optional<double> seconds = ffglhost::ParseSeconds(time);
    if (!seconds) throw ffglhost::HostError(where + ": \"" + time + "\" is not a time in seconds");
    action.seconds = *seconds;
    if (verb == "choose") {
      action.kind = Action::Choose;
      // The item is a single word, read up to the next space.
      if (!(words >> action.item)) throw ffglhost::HostError(where + ": choose what?");
    } else if (verb == "click" || verb == "rightclick") {
      std::string name, fraction;
      // A missing name reads as empty and fails the lookup. A missing fraction keeps the default
      // 0.5, the middle of the control.
      words >> name >> fraction;
      const ffglhost::ParameterInfo* p = ffglhost::FindParameterIn(library.Parameters(), name);
      if (!p) throw ffglhost::HostError(where + ": no parameter \"" + name + "\"");
      action.kind = verb == "click" ? Action::Click : Action::RightClick;
      action.parameter = p->index;
      if (!fraction.empty()) {
        std::istringstream text(fraction);
        // The fraction must parse as a float from 0 to 1, so "1.2" or "abc" is refused.
        if (!(text >> action.fraction) || action.fraction < 0.0f || action.fraction > 1.0f)
          throw ffglhost::HostError(where + ": the place across the control must be 0 to 1, not " + fraction);
      }
    } else if (verb == "key") {
      std::string name;
      words >> name;
      const std::optional<ScriptKey> key = ParseKey(name);
      if (!key) throw ffglhost::HostError(where + ": unknown key \"" + name + "\"");
      action.kind = Action::Key;
      action.key = *key;
    } else if (verb == "close") {
      action.kind = Action::Close;
    } else {
      throw ffglhost::HostError(where + ": unknown action \"" + verb + "\" (click, rightclick, choose, key or close)");
    }
    actions_.push_back(action);
  }
  // The sort is stable, so actions with the same time keep the order of their lines.
  std::stable_sort(actions_.begin(), actions_.end(),
                   [](const Action& a, const Action& b) { return a.seconds < b.seconds; });
}

void InputScript::Advance(double seconds, std::vector<ScriptKey>& keys, bool& close) {
  // One click at a time: what follows a click waits for it to finish.
  while (clickStep_ < 0 && !actions_.empty() && actions_.front().seconds <= seconds) {
    const Action action = actions_.front();
    actions_.pop_front();
    if (action.kind == Action::Key) keys.push_back(action.key);
    else if (action.kind == Action::Close) close = true;
    else {
      // Choose shares the click path. Its fraction stays at the default 0.5, the middle of the
      // item.
      click_ = action;
      clickStep_ = 0;
    }
  }
}

void InputScript::ApplyMouse(const ParameterPanel& panel) {
  if (clickStep_ < 0) return;
  const std::optional<WidgetRect> where =
      click_.kind == Action::Choose ? panel.WhereItem(click_.item) : panel.Where(click_.parameter);
  // The step does not advance while the target is not drawn, so the click waits for it rather than
  // being dropped.
  if (!where) return;
  ImGuiIO& io = ImGui::GetIO();
  // The pointer goes to the fraction across the rect and halfway down it. For example, x 100 to
  // 300 with fraction 0.9 puts it at x 280.
  io.MousePos = ImVec2(where->x0 + click_.fraction * (where->x1 - where->x0), 0.5f * (where->y0 + where->y1));
  // Step 0 moves with the button up, step 1 presses, and step 2 releases. After step 2 the counter
  // returns to -1 and the next actions may start.
  io.MouseDown[click_.kind == Action::RightClick ? 1 : 0] = clickStep_ == 1;
  if (++clickStep_ > 2) clickStep_ = -1;
}

}  // namespace ffglplay
