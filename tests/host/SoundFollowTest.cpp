// ffgl-render follows the sound: the tempo and bar phase it sends, the hits,
// the bands and the parameters linked to them, all read back from --trace
// on short tracks made with ffmpeg.
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using footage::Render;
using kyvitest::CommandResult;
using kyvitest::ReadTrace;
using kyvitest::Trace;

// The trace holds one row per rendered frame at this rate, matching the "--fps 30" that RenderOver
// passes, so a 10 s render gives 300 rows and one frame spans 1/30 s, about 0.033 s.
constexpr double kFps = 30.0;

// The demo clip at a tiny size over `sound`, traced.
Trace RenderOver(const kyvitest::ScratchDir& scratch, const std::string& sound, double seconds,
                 std::vector<std::string> extra = {}) {
  // Every call writes the same out.mp4 and trace.csv in the scratch folder, so each render's trace
  // replaces the one before; each test reads a trace before it renders again.
  std::vector<std::string> arguments = {"--audio", sound, "--duration", std::to_string(seconds), "--size", "16x16",
                                        "--fps", "30", "--output", scratch / "out.mp4", "--trace", scratch / "trace.csv",
                                        "-y", "-q"};
  // A test's own options follow the fixed ones.
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const CommandResult result = Render(arguments);
  // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
  // return void; after a failed render the test still reads whatever trace.csv holds.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return ReadTrace(scratch / "trace.csv");
}

TEST(SoundFollow, TheTempoSentIsTheClicksTempoWithinOneBpmAndEachClickPeaksWithinAFrame) {
  kyvitest::ScratchDir scratch;
  for (const double bpm : {120.0, 97.0}) {
    const std::string what = std::to_string(bpm) + " bpm";
    // At 97 bpm a beat lasts 60/97 ≈ 0.619 s, which is not a whole number of frames, so clicks
    // fall between frames.
    const double beat = 60.0 / bpm, seconds = 10.0;
    kyvitest::MakeSound(scratch / "clicks.wav", kyvitest::ClickExpression(bpm), seconds);
    const Trace trace = RenderOver(scratch, scratch / "clicks.wav", seconds);
    const std::vector<double> time = trace.Column("time"), tempo = trace.Column("tempo"), onset = trace.Column("onset"),
                              phase = trace.Column("bar_phase");
    ASSERT_EQ(time.size(), static_cast<std::size_t>(seconds * kFps)) << what;
    // After the first two bars, every frame.
    for (std::size_t i = 0; i < time.size(); ++i)
      if (time[i] >= 8 * beat) {
        ASSERT_NEAR(tempo[i], bpm, 1.0) << what << " at " << time[i] << " s";
      }
    // Each click's pulse: its highest frame in the half beat either side is
    // the frame at the click or the one before or after, and it is a hit.
    for (double click = 0.0; click + beat / 2 < seconds; click += beat) {
      // time.size() marks "no frame found yet". The first frame inside the window takes the place,
      // and after that only a frame with a higher onset replaces it.
      std::size_t peak = time.size();
      for (std::size_t i = 0; i < time.size(); ++i)
        if (std::abs(time[i] - click) < beat / 2 && (peak == time.size() || onset[i] > onset[peak])) peak = i;
      ASSERT_LT(peak, time.size());
      // One frame plus a little slack lets the peak land on the frame before the click or the
      // frame after it.
      EXPECT_LE(std::abs(time[peak] - click), 1.0 / kFps + 1e-6) << what << ": the click at " << click << " s peaks at " << time[peak];
      EXPECT_GT(onset[peak], 0.7) << what << ": the click at " << click << " s";
    }
    // The bar goes on at the tempo: a second later it is 1/(4 beats) further on.
    const auto second = static_cast<std::size_t>(kFps);
    // The check starts after the first bar and samples every 7th frame, stopping while a frame one
    // second later is still in the trace.
    for (std::size_t i = static_cast<std::size_t>(4 * beat * kFps); i + second < time.size(); i += 7) {
      // In one second the phase moves on by 1/(4·beat) of a bar: 0.5 at 120 bpm and about 0.404 at
      // 97 bpm. Adding 1.0 before fmod keeps a step across the bar's wrap positive, so 0.9 → 0.4
      // reads as 0.5.
      const double off = std::abs(std::fmod(phase[i + second] - phase[i] + 1.0, 1.0) - std::fmod(1.0 / (4 * beat), 1.0));
      // The distance is measured around the circle, so an offset of 0.99 counts as 0.01.
      EXPECT_LT(std::min(off, 1.0 - off), 0.02) << what << " at " << time[i];
    }
  }
}

TEST(SoundFollow, ABandLinkFollowsAToneBurstInItsBandAndNotOneInAnother) {
  kyvitest::ScratchDir scratch;
  // 80 Hz from 0.5 to 1.5 s, 6 kHz from 2.5 to 3.5 s, silence around them.
  kyvitest::MakeSound(scratch / "bursts.wav",
                      "0.5*between(t\\,0.5\\,1.5)*sin(2*PI*80*t)+0.5*between(t\\,2.5\\,3.5)*sin(2*PI*6000*t)", 4.0);
  struct Case {
    const char* feature;
    double inBand, otherBand;  // the middle of each burst
  };
  for (const Case c : {Case{"low", 1.0, 3.0}, Case{"high", 3.0, 1.0}}) {
    // "Gain=low:0..2" maps the feature onto Gain over 0 to 2, so a feature at full strength would
    // give Gain 2.
    const Trace trace = RenderOver(scratch, scratch / "bursts.wav", 4.0, {"--link", std::string("Gain=") + c.feature + ":0..2"});
    const std::vector<double> time = trace.Column("time"), gain = trace.Column("Gain");
    for (std::size_t i = 0; i < time.size(); ++i) {
      if (std::abs(time[i] - c.inBand) < 0.3) {
        // Within 0.3 s of the burst's middle, Gain must be above 1.4, which is 70% of the mapped
        // range.
        EXPECT_GT(gain[i], 1.4) << c.feature << " at " << time[i] << " s";
      }
      if (std::abs(time[i] - c.otherBand) < 0.3) {
        EXPECT_LT(gain[i], 0.2) << c.feature << " at " << time[i] << " s";
      }
      // The silent spans keep a margin from the bursts: before 0.4 s, 0.1 s ahead of the first
      // burst, and 1.7 to 2.3 s, 0.2 s from the end of one burst and the start of the next.
      if (time[i] < 0.4 || std::abs(time[i] - 2.0) < 0.3) {
        EXPECT_LT(gain[i], 0.05) << c.feature << " in silence at " << time[i];
      }
    }
  }
}

TEST(SoundFollow, ALinkOverridesSetSmoothsAndGivesWayToSetAtAndRoundTripsThroughTheParameterFile) {
  kyvitest::ScratchDir scratch;
  kyvitest::MakeSound(scratch / "clicks.wav", kyvitest::ClickExpression(120.0), 3.0);
  // Gain gets three sources: a fixed --set at 0.3, an onset link mapped to 0.5..1.5 with a 200 ms
  // release, and a --set-at from 2 s on. The test checks which source wins at each time.
  const Trace linked = RenderOver(scratch, scratch / "clicks.wav", 3.0,
                                  {"--set", "Gain=0.3", "--link", "Gain=onset:0.5..1.5:release=200", "--set-at", "2s:Gain=0.25",
                                   "--save-params", scratch / "look.txt"});
  const std::vector<double> time = linked.Column("time"), gain = linked.Column("Gain"), onset = linked.Column("onset");
  for (std::size_t i = 1; i < time.size(); ++i) {
    // The 1e-9 slack lets a frame stamped just under 2.0 by rounding count as the 2 s frame.
    if (time[i] >= 2.0 - 1e-9) {
      EXPECT_EQ(gain[i], 0.25) << "taken over by --set-at at " << time[i];
      continue;
    }
    // The linked range bounds Gain before 2 s, so the --set value of 0.3 never appears.
    EXPECT_GE(gain[i], 0.5 - 1e-6) << time[i];
    EXPECT_LE(gain[i], 1.5 + 1e-6) << time[i];
    // Released slower than the pulse falls: it never drops below where the
    // pulse alone would put it.
    EXPECT_GE(gain[i] + 1e-4, 0.5 + onset[i]) << time[i];
  }
  // Smoothing must not stop Gain from reaching the top of its range.
  EXPECT_NEAR(*std::max_element(gain.begin(), gain.end()), 1.5, 1e-3);
  std::ifstream file(scratch / "look.txt");
  std::stringstream text;
  text << file.rdbuf();
  // Only the release was given, yet the saved line also spells out attack=0.
  EXPECT_NE(text.str().find("Gain = link onset:0.5..1.5:attack=0,release=200"), std::string::npos) << text.str();
  // The same link read back from the file drives Gain the same way.
  const Trace reread = RenderOver(scratch, scratch / "clicks.wav", 3.0, {"--params", scratch / "look.txt"});
  const std::vector<double> again = reread.Column("Gain");
  ASSERT_EQ(again.size(), gain.size());
  // The comparison stops at 2 s, where --set-at took over in the first render. The values must be
  // equal exactly, not just close.
  for (std::size_t i = 0; i < time.size() && time[i] < 2.0; ++i) EXPECT_EQ(again[i], gain[i]) << time[i];
}

TEST(SoundFollow, AMistakenLinkStopsTheRenderWithAMessageNamingIt) {
  kyvitest::ScratchDir scratch;
  struct Case {
    const char* link;
    const char* message;
  };
  const Case cases[] = {
      {"Gain=bass", "link Gain=bass: unknown feature \"bass\" (one of level, low, mid, high, onset, bar)"},
      {"Gain=low:0..3", "link Gain=low:0..3: the range 0..3 goes outside Gain's 0 to 2"},
      {"Channel=onset", "link Channel=onset: Channel is an option parameter"},
      {"Volume=low", "link Volume=low: unknown parameter \"Volume\""},
      {"Gain=low:attack=fast", "link Gain=low:attack=fast: expected attack=MS,release=MS"},
  };
  // Each bad link must stop a one-frame render with exit code 1 and put exactly one line on the
  // error stream.
  for (const Case& c : cases) {
    const CommandResult result = Render({"--frames", "1", "--size", "16x16", "--output", scratch / "out.png", "-y", "--link", c.link});
    EXPECT_EQ(result.exitCode, 1) << c.link;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.link << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // In a parameter file, the file and the line come first.
  std::ofstream(scratch / "look.txt") << "# a look\nGain = link bass\n";
  const CommandResult result = Render({"--frames", "1", "--size", "16x16", "--output", scratch / "out.png", "-y", "--params", scratch / "look.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("look.txt:2: link Gain=bass: unknown feature \"bass\""), std::string::npos) << result.err;
}

TEST(SoundFollow, WithoutSoundOrWithSilenceTheTempoStays120AndTheFeaturesZeroWithOneLineSayingSo) {
  kyvitest::ScratchDir scratch;
  footage::MakeClip(scratch / "mute.mp4", false);
  // The expression "0" makes 2 s of silence; the case below renders only 1 s of it.
  kyvitest::MakeSound(scratch / "silence.wav", "0", 2.0);
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
  };
  const Case cases[] = {
      {{"--input", scratch / "mute.mp4"}, "No sound in "},
      {{"--audio", scratch / "silence.wav", "--duration", "1"}, "is silent: tempo 120 bpm, sound features 0"},
  };
  for (const Case& c : cases) {
    // Gain is linked to level with no range, yet it must read 0 whenever level is 0.
    std::vector<std::string> arguments = {"--size", "16x16", "--output", scratch / "out.mp4", "-y", "--trace", scratch / "t.csv",
                                          "--link", "Gain=level"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The notice goes to the output stream, not the error stream.
    EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    const Trace trace = ReadTrace(scratch / "t.csv");
    ASSERT_FALSE(trace.rows.empty());
    for (const char* column : {"level", "low", "mid", "high", "onset", "Gain"})
      for (double v : trace.Column(column)) ASSERT_EQ(v, 0.0) << column << ": " << c.line;
    // Without sound to follow, the tempo falls back to 120 bpm.
    for (double v : trace.Column("tempo")) ASSERT_EQ(v, 120.0) << c.line;
  }
}

}  // namespace
