// What the cut detector makes of a clip, frame by frame, through the field
// probe: the restart count it hands the temporal passes (2 on a frame it
// takes for a cut), the share of the voting cells whose structure it found
// gone, the share of cells that voted and the share of cells unchanged. Frames it took for a cut are
// marked, so that the figures around real cuts and around motion, flashes
// and noise can be read side by side.
//   cut_measure CLIP [PROBE] [--frames N] [--size WxH]
// The clip is drawn at its own size and rate unless --size says otherwise.
#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/MediaReader.h"
#include "tests/support/FieldProbeAccess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  std::string clip, probe = KYVI_FIELD_PROBE_PATH;
  int frames = 1 << 30, width = -1, height = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) width = height = 0;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: %s CLIP [PROBE] [--frames N] [--size WxH]\n", argv[0]);
      return 2;
    } else if (clip.empty()) {
      clip = argv[i];
    } else {
      probe = argv[i];
    }
  }
  if (clip.empty() || width == 0 || height == 0) {
    std::fprintf(stderr, "usage: %s CLIP [PROBE] [--frames N] [--size WxH]\n", argv[0]);
    return 2;
  }
  try {
    ffglhost::MediaReader reader(clip);
    if (width < 0) width = reader.Width(), height = reader.Height();
    const double fps = reader.FrameRate().value_or(30.0);
    ffglhost::Host host;
    ffglhost::PluginLibrary library(probe);
    ProbeAccess access(probe);
    ffglhost::PluginInstance instance(library, host, width, height);
    ffglhost::Image input;
    int cuts = 0;
    std::printf("frame  count  gone %%  voting %%  unchanged %%\n");
    for (int frame = 0; frame < frames; ++frame) {
      ffglhost::FrameSettings settings;
      settings.time = frame / fps;
      settings.readBack = false;
      if (!reader.PictureAt(settings.time, width, height, input)) break;
      if (!instance.Process(input, settings).Succeeded()) {
        std::fprintf(stderr, "frame %d failed\n", frame);
        return 1;
      }
      const FieldCapture state = access.Read(ProbeAccess::kRestart);
      if (state.texels.size() < 4) {
        std::fprintf(stderr, "the probe has no restart state\n");
        return 1;
      }
      const float* texel = state.At(0, 0);
      const bool cut = texel[0] > 1.5f && frame > 0;
      cuts += cut ? 1 : 0;
      std::printf("%5d  %5.0f  %6.1f  %8.1f  %11.1f%s\n", frame, static_cast<double>(texel[0]),
                  100.0 * static_cast<double>(texel[1]), 100.0 * static_cast<double>(texel[2]),
                  100.0 * static_cast<double>(texel[3]), cut ? "  cut" : "");
    }
    std::printf("%s: %d frames taken for cuts\n", clip.c_str(), cuts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
