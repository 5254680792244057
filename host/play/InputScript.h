// Scripted input for tests and demonstrations (--script FILE): what a user
// would do, at moments of the play clock, one action a line:
//
//   # a comment
//   1.5 click Inertia 0.9   press and release the mouse over a parameter's
//                           control, 0.9 of the way across it (a slider
//                           jumps there, a check box toggles, a button fires)
//   1.6 rightclick Gain     the same with the right button (a parameter's menu)
//   1.7 choose low          a click on an item of the open menu by its text:
//                           "follows" (the link editor's list), a feature
//   2.0 key S               a key as if typed: S, R, Q, Tab, Space, Escape,
//                           Ctrl+S, Ctrl+O
//   3.0 close               the window's close button
//
// Parameter names match as for --set (name or display name, any case, "_"
// for a space). Clicks go through ImGui exactly as the mouse does, so they
// test the panel itself.
#pragma once

#include "host/play/ParameterPanel.h"

#include <deque>
#include <string>
#include <vector>

namespace ffglhost {
class PluginLibrary;
}

namespace ffglplay {

struct ScriptKey {
  int key = 0;   // a GLFW key code
  int mods = 0;  // GLFW modifier bits
};

class InputScript {
 public:
  InputScript() = default;
  // Reads and checks the whole file. Throws ffglhost::HostError naming the
  // line for a file that cannot be read, an unknown action, key or parameter.
  InputScript(const std::string& path, const ffglhost::PluginLibrary& library);

  // Before each frame: the keys due by `seconds`, and whether the window is
  // to close. A click due starts its moves.
  void Advance(double seconds, std::vector<ScriptKey>& keys, bool& close);
  // Inside PlayWindow::BeginFrame: puts the scripted mouse in place of the
  // real one while a click is under way. A click whose control was not
  // drawn in the last frame waits for it.
  void ApplyMouse(const ParameterPanel& panel);
  bool Done() const { return actions_.empty() && clickStep_ < 0; }

 private:
  struct Action {
    double seconds = 0.0;
    enum Kind { Click, RightClick, Choose, Key, Close } kind = Key;
    FFUInt32 parameter = 0;
    std::string item;  // Choose: the menu item's text
    float fraction = 0.5f;
    ScriptKey key;
  };
  std::deque<Action> actions_;
  Action click_;
  int clickStep_ = -1;  // -1: no click under way; 0 move, 1 press, 2 release
};

}  // namespace ffglplay
