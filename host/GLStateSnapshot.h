// The OpenGL state a host expects a plugin to hand back unchanged after a
// frame: framebuffer bindings, viewport, program, vertex array and buffer,
// textures on every unit, active unit, clear colour and the usual enables.
// Comparing a snapshot taken before the plugin's call with one taken after
// names every difference.
#pragma once

#include <string>
#include <vector>

namespace ffglhost {

class GLStateSnapshot {
 public:
  // Reads the state of the current context; leaves it as it was.
  static GLStateSnapshot Capture();
  // The same into this snapshot, reusing its storage: a host checking every
  // frame allocates nothing once it has captured once.
  void Recapture();

  // One line per difference, e.g. "program: 0 -> 7"; empty when equal.
  std::vector<std::string> DifferencesTo(const GLStateSnapshot& after) const;
  // The same lines appended to `out`; nothing is allocated when nothing
  // differs.
  void AppendDifferences(const GLStateSnapshot& after, std::vector<std::string>& out) const;

 private:
  // Values in a fixed order: the items of a fixed table, then each texture
  // unit's bindings. Names are made only for a difference.
  std::vector<double> values_;
  int units_ = 0;
};

}  // namespace ffglhost
