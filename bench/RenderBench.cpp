// Where the time of an ffgl-render run goes: the demo clip at 1280x720
// through the pass-through test effect into an H.264 file, decoding (the
// demo's drawing), the host's frame call and encoding each on their own
// thread, frames read back asynchronously. Prints the wall time, the time
// of the host's frame call (input upload and the plugin, until the GPU has
// finished it) and the share of wall time outside it, which is what the
// pipeline costs beyond the plugin, with where the plugin's thread spent
// that time.
//
// Then the heap allocations of the frame loop: a render of 2N frames less
// one of N frames, over N, is what each further frame allocates, with
// operator new (ours and the plugin's) and with malloc and its kin from any
// library (FFmpeg, x264, Mesa as well). Counted for the demo and for
// footage whose sound must be re-encoded (PCM into MP4 becomes AAC), made
// with the ffmpeg command and scaled up to the render size.
//
//   render_bench [FRAMES] [WxH]   (default: the whole demo, 180 frames, at 1280x720)
#include "bench/AllocationCounter.h"
#include "bench/MallocCounter.h"
#include "host/render/Options.h"
#include "host/render/RenderCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// `frames` 0: the demo's own length.
std::vector<std::string> Arguments(const std::string& size, int frames, const std::string& output) {
  std::vector<std::string> arguments = {"--plugin", KYVI_TEST_EFFECT_PATH, "--size", size, "--output", output, "-y", "--quiet"};
  if (frames > 0) arguments.insert(arguments.end(), {"--frames", std::to_string(frames)});
  return arguments;
}

// `encoder`: the encoder's options; the default quality, then settings that
// take the encoder less time, to show the pipeline's own share apart from
// H.264's.
void Timed(const std::string& size, const std::string& frames, const std::string& output,
           const std::vector<std::string>& encoder) {
  std::vector<std::string> arguments = Arguments(size, std::stoi(frames), output);
  arguments.insert(arguments.end(), encoder.begin(), encoder.end());
  std::string setting = encoder.empty() ? "default (crf 18, preset medium)" : "";
  for (const std::string& word : encoder) setting += (setting.empty() ? "" : " ") + word;
  ffglrender::RenderStats stats;
  ffglrender::RunRender(ffglrender::ParseOptions(arguments), [] { return false; }, &stats);
  fs::remove(output);
  const double outside = stats.wallSeconds > 0.0 ? 1.0 - stats.processSeconds / stats.wallSeconds : 0.0;
  const auto perFrame = [&](double seconds) { return 1000.0 * seconds / stats.frames; };
  std::printf("%s H.264, %d frames, %s: wall %.2f s (%.1f fps), in the frame call %.2f s (%.1f ms/frame), outside it %.1f %%\n",
              size.c_str(), stats.frames, setting.c_str(), stats.wallSeconds, stats.frames / stats.wallSeconds,
              stats.processSeconds, perFrame(stats.processSeconds), 100.0 * outside);
  std::printf("  busy: decoding %.1f ms/frame, encoding %.1f ms/frame\n", perFrame(stats.decodeSeconds),
              perFrame(stats.encodeSeconds));
  std::printf("  outside the frame call: waiting for input %.1f, read-back %.1f, waiting for the encoder %.1f, "
              "completing the file %.1f ms/frame\n",
              perFrame(stats.inputWaitSeconds), perFrame(stats.readbackSeconds), perFrame(stats.outputWaitSeconds),
              perFrame(stats.finishSeconds));
  const double helpers = stats.processCpuSeconds - stats.decodeCpuSeconds - stats.renderCpuSeconds - stats.encodeCpuSeconds;
  std::printf("  CPU time: %.1f ms/frame in all (%.0f %% of 2 cores over the wall time): decoding thread %.1f, "
              "plugin's thread %.1f, encoding thread %.1f, GL driver's and encoder's helper threads %.1f\n",
              perFrame(stats.processCpuSeconds), 100.0 * stats.processCpuSeconds / (2.0 * stats.wallSeconds),
              perFrame(stats.decodeCpuSeconds), perFrame(stats.renderCpuSeconds), perFrame(stats.encodeCpuSeconds),
              perFrame(helpers));
}

struct Allocations {
  long news = 0, mallocs = 0;
};

Allocations AllocationsOfRender(std::vector<std::string> arguments) {
  const Allocations before{bench::AllocationsSoFar(), bench::MallocsSoFar()};
  ffglrender::RunRender(ffglrender::ParseOptions(arguments), [] { return false; });
  return {bench::AllocationsSoFar() - before.news, bench::MallocsSoFar() - before.mallocs};
}

void AllocationsPerFrame(const char* what, std::vector<std::string> arguments, const std::string& size, const std::string& output) {
  constexpr int kFrames = 30;
  const auto run = [&](int frames) {
    std::vector<std::string> all = Arguments(size, frames, output);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return AllocationsOfRender(all);
  };
  run(kFrames);  // once first, so that one-time set-up in libraries is not counted
  const Allocations shorter = run(kFrames), longer = run(2 * kFrames);
  fs::remove(output);
  std::printf("allocations per frame, %s: operator new %.2f (%ld for %d frames, %ld for %d); "
              "C allocations from any library %.1f\n",
              what, static_cast<double>(longer.news - shorter.news) / kFrames, shorter.news, kFrames, longer.news,
              2 * kFrames, static_cast<double>(longer.mallocs - shorter.mallocs) / kFrames);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string frames = argc > 1 ? argv[1] : "0";
  const std::string size = argc > 2 ? argv[2] : "1280x720";
  const fs::path scratch = fs::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string output = (scratch / "out.mp4").string();
  Timed(size, frames, output, {});
  Timed(size, frames, output, {"--crf", "51"});
  Timed(size, frames, output, {"--preset", "ultrafast"});

  AllocationsPerFrame("the demo", {}, size, output);
  const std::string footage = (scratch / "footage.mov").string();
  const std::string make = "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=640x360:r=30:d=5 -f lavfi -i "
                           "sine=f=440:d=5:r=48000 -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le -shortest " + footage;
  if (std::system(make.c_str()) == 0)
    AllocationsPerFrame("footage with its sound re-encoded", {"--input", footage}, size, output);
  else
    std::printf("allocations per frame, footage: skipped (no ffmpeg command to make the clip)\n");
  fs::remove_all(scratch);
  return 0;
}
