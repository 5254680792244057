// Helpers for the tests that run ffgl-render on footage made at test time
// with the ffmpeg command line: rendering through the test effect, making
// clips, and looking into what came out.
#pragma once

#include "tests/support/RunCommand.h"

#include <string>
#include <vector>

namespace footage {

// ffgl-render through the pass-through test effect.
kyvitest::CommandResult Render(std::vector<std::string> arguments, const std::string& workingDir = "");

// The ffmpeg command, quiet, replacing its output; a failure fails the test.
void Ffmpeg(std::vector<std::string> arguments);

// One value per line for the chosen stream entries, e.g. "codec_name,duration".
std::string Probe(const std::string& path, const std::string& stream, const std::string& entries);

std::string ReadBytes(const std::string& path);

// 24 frames at 24 fps of a moving test picture, with a tone when `sound`.
void MakeClip(const std::string& path, bool sound, const std::string& audioCodec = "aac");

// The packets of a file's first sound stream, read with FFmpeg's libraries.
struct AudioPacket {
  double start = 0.0, length = 0.0;  // seconds
  std::string data;
};
std::vector<AudioPacket> AudioPackets(const std::string& path);

}  // namespace footage
