// Where the time of an ffgl-render run goes: the demo clip at 1280x720
// through the pass-through test effect into an H.264 file, decoding (the
// demo's drawing), the host's frame call and encoding each on their own
// thread, frames read back asynchronously. Prints the wall time, the time
// of the host's frame call (input upload and the plugin, until the GPU has
// finished it) and the share of wall time outside it, which is what the
// pipeline costs beyond the plugin.
#include "Options.h"
#include "RenderCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  const std::string frames = argc > 1 ? argv[1] : "90";
  const std::string size = argc > 2 ? argv[2] : "1280x720";
  const std::string output = (std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(getpid()) + ".mp4")).string();
  for (const char* codec : {"libx264", "fast"}) {
    std::vector<std::string> arguments = {"--plugin", KYVI_TEST_EFFECT_PATH, "--size", size, "--frames", frames,
                                          "--output", output, "-y", "--quiet"};
    // "fast": the same, with an encoder setting that takes little time, to
    // show the pipeline's own share apart from H.264's.
    if (std::string(codec) == "fast") arguments.insert(arguments.end(), {"--crf", "51"});
    ffglrender::RenderStats stats;
    ffglrender::RunRender(ffglrender::ParseOptions(arguments), [] { return false; }, &stats);
    std::filesystem::remove(output);
    const double outside = stats.wallSeconds > 0.0 ? 1.0 - stats.processSeconds / stats.wallSeconds : 0.0;
    std::printf("%s %s, %d frames, crf %s: wall %.2f s (%.1f fps), in the frame call %.2f s (%.1f ms/frame), outside it %.1f %%\n",
                size.c_str(), "H.264", stats.frames, std::string(codec) == "fast" ? "51" : "18", stats.wallSeconds,
                stats.frames / stats.wallSeconds, stats.processSeconds, 1000.0 * stats.processSeconds / stats.frames,
                100.0 * outside);
    std::printf("  busy: decoding %.1f ms/frame, encoding %.1f ms/frame\n", 1000.0 * stats.decodeSeconds / stats.frames,
                1000.0 * stats.encodeSeconds / stats.frames);
  }
  return 0;
}
