/*
 * Runs the render command and the ffmpeg and ffprobe command lines for footage tests, reads files
 * back whole, and lists a file's sound packets through FFmpeg's libraries. Render and Ffmpeg put
 * their fixed leading arguments in front of the caller's list, so callers pass only what follows.
 * Ffmpeg asserts a zero exit itself, while Render's and Probe's results are left for the caller to
 * check. MakeClip only builds arguments for Ffmpeg. AudioPackets opens the file itself and returns
 * an empty list when opening, probing or finding a sound stream fails.
 */
#include "tests/host/FootageTools.h"

#include "host/FFmpegUtil.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>

namespace footage {

kyvitest::CommandResult Render(std::vector<std::string> arguments, const std::string& workingDir) {
  // The list is taken by value so the prefix can go at its front; the caller's own arguments
  // follow the command, --plugin and the test effect.
  arguments.insert(arguments.begin(), {kyvitest::RenderCommandPath(), "--plugin", kyvitest::TestEffectPath()});
  return kyvitest::RunCommand(arguments, workingDir);
}

void Ffmpeg(std::vector<std::string> arguments) {
  // -y overwrites an existing output without asking; -nostdin keeps ffmpeg from reading the test's
  // standard input.
  arguments.insert(arguments.begin(), {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y"});
  const kyvitest::CommandResult made = kyvitest::RunCommand(arguments);
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
  // Wrappers and keys are off, so each entry is a bare value on its own line; only standard output
  // comes back, and the exit code is not looked at.
  return kyvitest::RunCommand({"/usr/bin/ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                               "stream=" + entries, "-of", "default=noprint_wrappers=1:nokey=1", path})
      .out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeClip(const std::string& path, bool sound, const std::string& audioCodec) {
  // testsrc2 at 24 fps for one second gives the 24 frames at 64x36.
  std::vector<std::string> a = {"-f", "lavfi", "-i", "testsrc2=s=64x36:r=24:d=1"};
  // The tone is a second lavfi input; -shortest, added after, cuts the output to the shorter of
  // the two streams.
  if (sound) a.insert(a.end(), {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", audioCodec});
  a.insert(a.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-shortest", path});
  Ffmpeg(a);
}

std::vector<AudioPacket> AudioPackets(const std::string& path) {
  std::vector<AudioPacket> packets;
  AVFormatContext* opened = nullptr;
  // The pointer is wrapped only after a successful open, since FFmpeg frees the context itself
  // when opening fails.
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return packets;
  const ffglhost::InputFormatPtr file(opened);
  if (avformat_find_stream_info(opened, nullptr) < 0) return packets;
  const int index = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return packets;
  // Packet times are in time-base units, so multiplying by the base gives seconds: pts 1024 with
  // base 1/44100 is about 0.0232 s.
  const double base = av_q2d(opened->streams[index]->time_base);
  const ffglhost::PacketPtr packet(av_packet_alloc());
  while (av_read_frame(opened, packet.get()) >= 0) {
    // Packets of other streams are skipped; a kept packet's bytes are copied into the string.
    if (packet->stream_index == index)
      packets.push_back({static_cast<double>(packet->pts) * base, static_cast<double>(packet->duration) * base,
                         std::string(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size))});
    // The reference is dropped on every pass, kept or not, so the one allocated packet can be
    // reused by the next read.
    av_packet_unref(packet.get());
  }
  return packets;
}

}  // namespace footage
