// ffgl-render carries the input's sound: copied packet for packet when the
// output can hold it, re-encoded when not, trimmed to the frames rendered
// and in step with them, whatever the frame rate.
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using footage::AudioPacket;
using footage::AudioPackets;
using footage::Ffmpeg;
using footage::Render;
using kyvitest::CommandResult;

double Span(const std::vector<AudioPacket>& packets) {
  return packets.empty() ? 0.0 : packets.back().start + packets.back().length - packets.front().start;
}

double Length(const std::vector<AudioPacket>& packets) {
  double sum = 0.0;
  for (const AudioPacket& p : packets) sum += p.length;
  return sum;
}

// Two seconds of a moving picture with noise, so that no two sound packets
// are alike: a packet found in the output says exactly where it came from.
void MakeNoisyClip(const std::string& path, const std::string& videoCodec, const std::string& audioCodec) {
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x18:r=24:d=2", "-f", "lavfi", "-i", "anoisesrc=d=2:r=48000:seed=7:a=0.3",
          "-c:v", videoCodec, "-c:a", audioCodec, "-t", "2", path});
}

struct Source {
  const char* codec;
  const char* file;
  const char* videoCodec;
};
constexpr Source kSources[] = {{"aac", "aac.mp4", "libx264"}, {"ac3", "ac3.avi", "mpeg4"}};

// `out` must be `in` from packet `first` on, packet for packet, none left
// out, each `shift` seconds earlier than in the input (whose pictures start
// at 0).
void ExpectPacketsFrom(const std::vector<AudioPacket>& in, std::size_t first, const std::vector<AudioPacket>& out,
                       double shift, const std::string& what) {
  ASSERT_FALSE(out.empty()) << what;
  ASSERT_LE(first + out.size(), in.size()) << what;
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_TRUE(out[i].data == in[first + i].data)
        << what << ": packet " << i << " of " << out.size() << " is not the input's " << first + i;
    ASSERT_NEAR(out[i].start - out[0].start, in[first + i].start - in[first].start, 1e-3) << what << ": packet " << i;
  }
  EXPECT_NEAR(out[0].start, in[first].start - shift, 1e-3) << what << ": out of step with the pictures";
}

TEST(RenderSound, CopiesEveryPacketOfAWholeClipAtEveryFrameRate) {
  kyvitest::ScratchDir scratch;
  for (const Source& source : kSources) {
    MakeNoisyClip(scratch / source.file, source.videoCodec, source.codec);
    const std::vector<AudioPacket> in = AudioPackets(scratch / source.file);
    ASSERT_GT(in.size(), 20u) << source.file;
    for (const char* fps : {"10", "25", "30", "50"})
      for (const char* container : {"mp4", "mov"}) {
        const std::string what = std::string(source.codec) + " at " + fps + " fps into ." + container;
        const std::string output = scratch / (std::string(source.codec) + fps + "." + container);
        const CommandResult result = Render({"--input", scratch / source.file, "--output", output, "--fps", fps});
        ASSERT_EQ(result.exitCode, 0) << what << ": " << result.err;
        EXPECT_NE(result.out.find(std::string("(sound copied ") + source.codec + ")"), std::string::npos) << result.out;
        const std::vector<AudioPacket> out = AudioPackets(output);
        ExpectPacketsFrom(in, 0, out, 0.0, what);
        // All of it, the encoder's priming included: at most the last
        // packet, mostly past the last frame, is left out.
        EXPECT_GE(out.size() + 1, in.size()) << what;
        EXPECT_NEAR(Length(out), Length(in), in.back().length + 1e-3) << what;
      }
  }
}

TEST(RenderSound, ATrimmedRenderCopiesExactlyTheSoundOfItsFrames) {
  kyvitest::ScratchDir scratch;
  for (const Source& source : kSources) {
    MakeNoisyClip(scratch / source.file, source.videoCodec, source.codec);
    const std::vector<AudioPacket> in = AudioPackets(scratch / source.file);
    for (const char* fps : {"25", "50"}) {
      const std::string what = std::string(source.codec) + " at " + fps + " fps";
      const std::string output = scratch / (std::string(source.codec) + fps + ".mp4");
      const CommandResult result = Render({"--input", scratch / source.file, "--output", output, "--fps", fps, "--start",
                                           "0.5", "--duration", "1"});
      ASSERT_EQ(result.exitCode, 0) << what << ": " << result.err;
      // The input's packets that play mostly from 0.5 s on.
      std::size_t first = 0;
      while (first < in.size() && in[first].start + 0.5 * in[first].length < 0.5) ++first;
      const std::vector<AudioPacket> out = AudioPackets(output);
      ExpectPacketsFrom(in, first, out, 0.5, what);
      EXPECT_NEAR(Length(out), 1.0, in[first].length) << what;
    }
  }
}

TEST(RenderSound, SoundThatStartsBeforeThePicturesStaysInStepWithThem) {
  kyvitest::ScratchDir scratch;
  // The pictures start half a second into the sound.
  Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=3:r=48000:seed=3:a=0.3", "-itsoffset", "0.5", "-f", "lavfi", "-i",
          "testsrc2=s=32x18:r=24:d=2", "-map", "1:v", "-map", "0:a", "-c:v", "libx264", "-c:a", "ac3", scratch / "lead.mkv"});
  const double picturesStart = std::stod(footage::Probe(scratch / "lead.mkv", "v", "start_time"));
  ASSERT_GT(picturesStart, 0.4);
  const CommandResult result = Render({"--input", scratch / "lead.mkv", "--output", scratch / "out.mp4"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<AudioPacket> in = AudioPackets(scratch / "lead.mkv");
  std::size_t first = 0;
  while (first < in.size() && in[first].start + 0.5 * in[first].length < picturesStart) ++first;
  ExpectPacketsFrom(in, first, AudioPackets(scratch / "out.mp4"), picturesStart, "sound ahead of the pictures");
}

TEST(RenderSound, CarriesTheSoundTrimmedToTheFramesRendered) {
  kyvitest::ScratchDir scratch;
  footage::MakeClip(scratch / "aac.mp4", true);
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x36:r=24:d=1", "-f", "lavfi", "-i", "sine=f=440:d=1", "-c:v", "qtrle",
          "-c:a", "pcm_s16le", "-shortest", scratch / "pcm.mov"});
  struct Case {
    const char* what;
    std::string input, output;
    std::vector<std::string> extra;
    const char* codec;  // "" for no sound
  };
  const std::vector<Case> cases = {
      {"AAC copied into MP4", scratch / "aac.mp4", scratch / "a.mp4", {}, "aac"},
      {"PCM re-encoded for MP4", scratch / "pcm.mov", scratch / "b.mp4", {}, "aac"},
      {"AAC re-encoded for WebM", scratch / "aac.mp4", scratch / "c.webm", {}, "opus"},
      {"dropped when asked", scratch / "aac.mp4", scratch / "d.mp4", {"--no-audio"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--input", c.input, "--output", c.output, "--start", "0.25", "--frames", "12"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CommandResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    std::string codec = footage::Probe(c.output, "a", "codec_name");
    if (!codec.empty()) codec.pop_back();
    EXPECT_EQ(codec, c.codec) << c.what;
    // 12 frames at 24 fps: half a second, within one audio packet or so.
    if (*c.codec) {
      EXPECT_NEAR(Span(AudioPackets(c.output)), 0.5, 0.05) << c.what;
    }
  }
}

}  // namespace
