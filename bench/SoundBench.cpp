// What following the sound costs a render: ffgl-render at 640x360 through
// Kyvi Quorvelin with a music-like track (a kick on every beat at 124 bpm,
// a hi-hat between, a held chord; made with the ffmpeg command) and a
// parameter linked to its low band. Prints the render's wall time, the
// time spent reading and analysing the whole track before the first frame,
// the per-frame look-ups (the features at each frame's time, timed apart
// in process over the same track) and their share of the wall time.
//
//   sound_bench [SECONDS]   (default 10: 300 frames at 30 fps)
#include "host/SoundAnalyser.h"
#include "host/SoundDecoder.h"
#include "host/render/Options.h"
#include "host/render/RenderCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The track: 124 bpm, 0.4839 s a beat.
constexpr const char* kMusic =
    "0.8*exp(-mod(t\\,0.48387)*25)*sin(2*PI*55*t)"
    "+0.15*exp(-mod(t+0.24194\\,0.48387)*90)*(2*random(0)-1)"
    "+0.05*(sin(2*PI*220*t)+sin(2*PI*277.2*t)+sin(2*PI*329.6*t))";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const fs::path dir = fs::temp_directory_path() / ("kyvi_sound_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string track = (dir / "music.wav").string(), output = (dir / "out.mp4").string();
  const std::string make = "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc=" + std::string(kMusic) +
                           ":s=44100:d=" + std::to_string(seconds) + "\" " + track;
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "sound_bench: the ffmpeg command could not make the track\n");
    return 1;
  }
  ffglrender::RenderStats stats;
  ffglrender::RunRender(ffglrender::ParseOptions({"--plugin", KYVI_QUORVELIN_PATH, "--audio", track, "--size", "640x360",
                                                  "--duration", std::to_string(seconds), "--output", output, "-y",
                                                  "--quiet", "--link", "Height=low:0.2..0.9:attack=10,release=250"}),
                        [] { return false; }, &stats);

  // The look-ups a render makes, one per frame, on the same analysis.
  const auto decoder = ffglhost::SoundDecoder::Open(track);
  ffglhost::SoundAnalyser analyser;
  ffglhost::SoundTimeline timeline = ffglhost::SoundAnalyser::MakeTimeline();
  for (std::vector<float> piece; decoder->Read(piece);) analyser.Feed(piece.data(), piece.size(), timeline);
  const auto start = std::chrono::steady_clock::now();
  float sink = 0.0f;
  for (int frame = 0; frame < stats.frames; ++frame) sink += timeline.At(frame / 30.0, true).bpm;
  const double lookups = Seconds(start);
  fs::remove_all(dir);

  const double sum = stats.soundSeconds + lookups;
  std::printf("640x360, %d frames through Kyvi Quorvelin over %.0f s of music: wall %.2f s\n", stats.frames, seconds,
              stats.wallSeconds + stats.soundSeconds);
  std::printf("  reading and analysing the track: %.1f ms; the features at every frame: %.2f ms (tempo %.1f bpm)\n",
              1000.0 * stats.soundSeconds, 1000.0 * lookups, sink / static_cast<float>(stats.frames));
  std::printf("  the sound's share of the render: %.2f %%\n", 100.0 * sum / (stats.wallSeconds + stats.soundSeconds));
  return 0;
}
