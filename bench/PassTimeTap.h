// Reads the plugin's pass timers frame by frame. With FX_PASS_TIMES set the
// plugin brackets each of its eight pass groups with a GL_TIME_ELAPSED query
// (eight names made by one glGenQueries call per GL context, in group order)
// and reads every result at the frame's end. The tap swaps GLEW's pointers
// for those two calls (the plugin shares the process's GLEW) and adds each
// result to its group, so a caller gets per-frame figures without waiting
// for the plugin's 30-frame report.
#pragma once

#include <array>

namespace passtap {

inline constexpr int kGroups = 8;
inline constexpr std::array<const char*, kGroups> kGroupNames = {"stab", "fields", "hist", "pre",
                                                                 "state", "main", "blit", "debris"};

// Call after every GLEW initialisation (host or plugin instantiation);
// idempotent.
void Install();
// Milliseconds per group summed since the last Reset.
const std::array<double, kGroups>& Totals();
void Reset();

}  // namespace passtap
