// Counts the GL calls made between Start() and Stop(), by name. Entry
// points GLEW loads are counted by swapping GLEW's function pointers (the
// plugin shares the process's GLEW); the OpenGL 1.1 ones the plugin links
// directly are counted by definitions in this executable, which the dynamic
// linker prefers, forwarding to the real library.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace glcount {

// Swaps GLEW's pointers; call once GLEW is initialised (after the first
// instantiation).
void Install();
void Start();
void Stop();
// (name, calls) of every function called since the last Start(), most first.
std::vector<std::pair<std::string, long>> Counts();
long Total();

// While on, every glDrawArrays between Start() and Stop() is bracketed by
// glFinish and timed (a diagnostic: it serialises the frame).
void TimeDraws(bool on);
// (program, milliseconds) of each timed draw since the last Start(), in order.
std::vector<std::pair<unsigned, double>> DrawTimes();

}  // namespace glcount
