// What the Windows test host and the Linux host both render, frame for frame,
// so that their outputs can be compared pixel by pixel: the input pictures,
// the host clock, the parameter settings, and how a parameter table is
// written down. Built into both hosts; nothing here depends on the system.
#pragma once

#include "host/Host.h"
#include "host/Image.h"
#include "host/ParameterInfo.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace crosshost {

inline constexpr int kWidth = 256;
inline constexpr int kHeight = 144;
inline constexpr int kFrames = 6;

enum class Picture { Ramp, MovingDisc };

struct Case {
  std::string id;  // file names start with it
  Picture picture;
  std::vector<std::pair<std::string, std::string>> settings;  // parameter name, text as a user types it
};

const std::vector<Case>& Cases();

// Opaque, premultiplied: red rises to the right, green to the top, blue falls
// along the diagonal.
ffglhost::Image Ramp(int width, int height);
// A light grey disc with a soft rim on transparency, its centre moving right
// by two pixels a frame.
ffglhost::Image MovingDisc(int width, int height, int frame);

// Host time of a frame, in seconds (30 frames a second from one second on).
double FrameTime(int frame);

// Renders every frame of a case in a fresh instance; `frameDone` sees each
// frame's result (GL checks included). The GL reports of instantiation and
// de-instantiation are handed over as frames -1 and kFrames, with no picture. Throws ffglhost::HostError
// when the plugin refuses to instantiate or a setting.
void RenderCase(ffglhost::Host& host, const ffglhost::PluginLibrary& library, const Case& testCase,
                const std::function<void(int frame, const ffglhost::FrameResult&)>& frameDone);

// The identity and every field of every parameter, one line each, values as
// exact float bit patterns; equal text means equal tables.
std::string DescribeTable(const ffglhost::PluginLibrary& library);

// Bottom-up premultiplied pixels as the raw bytes file, and back (an empty
// image when the size does not fit).
std::string RawBytes(const ffglhost::Image& image);
ffglhost::Image FromRawBytes(const std::string& bytes, int width, int height);

// "<case>-<frame>"
std::string FrameName(const Case& testCase, int frame);

}  // namespace crosshost
