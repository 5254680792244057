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

  // One line per difference, e.g. "program: 0 -> 7"; empty when equal.
  std::vector<std::string> DifferencesTo(const GLStateSnapshot& after) const;

 private:
  struct Entry {
    std::string name;
    std::vector<double> values;
  };
  void Add(std::string name, std::vector<double> values);
  std::vector<Entry> entries_;
};

}  // namespace ffglhost
