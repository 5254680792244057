/*
 * Provides the sound side of the player. A SoundDecoder reads a capture device or the clip's
 * sound, and a listener thread feeds each decoded piece to the analyser under mutex_. When the
 * sound is to be played, the listener also appends each piece to samples_, and a player thread
 * writes those samples to a PulseAudio or ALSA output as 16-bit chunks. The window's thread calls
 * SetClock so the player knows where the clip stands, and calls At to read features from the
 * timeline under the same mutex. A failure on the listener is kept in error_ and published through
 * failed_, which At checks first. Without a decoder, At makes up only a bar phase at the default
 * tempo.
 */
#include "host/play/LiveSound.h"

#include "host/CommandLine.h"
#include "host/HostError.h"
#include "host/OutputCapture.h"
#include "host/SoundDecoder.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace ffglplay {
namespace {

constexpr int kPlayChunk = 1024;  // samples a packet to the output device
constexpr double kDriftSeconds = 0.15;  // the played sound jumps to the clock beyond this

// Registration happens once per process, whichever of the constructor or OpenOutput asks first.
void RegisterDevices() {
  static std::once_flag registered;
  std::call_once(registered, [] { avdevice_register_all(); });
}

}  // namespace

// The text is split at the first colon, so "alsa:hw:0" gives {"alsa", "hw:0"}. No colon, a colon
// at the end, or a kind other than pulse or alsa is a usage error.
std::pair<std::string, std::string> ParseAudioDevice(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  if (colon == std::string::npos || colon + 1 == text.size() || (kind != "pulse" && kind != "alsa"))
    throw ffglhost::UsageError("--audio-in takes pulse:SOURCE or alsa:DEVICE, such as pulse:default or alsa:hw:0, not \"" +
                               text + "\"");
  return {kind, text.substr(colon + 1)};
}

// The device the clip's sound is played on: 16-bit mono at the analysis rate.
struct LiveSound::Output {
  AVFormatContext* file = nullptr;
  ffglhost::PacketPtr packet{av_packet_alloc()};
  // One sample buffer is reused for every packet that Play sends.
  std::vector<std::int16_t> chunk = std::vector<std::int16_t>(kPlayChunk);
  // A failed open leaves file null, so the destructor only ends a device that actually opened.
  ~Output() {
    if (!file) return;
    av_write_trailer(file);
    avformat_free_context(file);
  }
};

LiveSound::LiveSound(const SoundChoice& choice) : timeline_(ffglhost::SoundAnalyser::MakeTimeline()) {
  if (choice.device) {
    RegisterDevices();
    const auto [kind, address] = ParseAudioDevice(*choice.device);
    const AVInputFormat* format = av_find_input_format(kind.c_str());
    if (!format) throw ffglhost::HostError("this FFmpeg has no " + kind + " input, so --audio-in " + *choice.device + " cannot work");
    try {
      // ALSA and FFmpeg's devices print their complaints themselves: kept
      // out of the way, so a refusal stays one line.
      ffglhost::OutputCapture quiet(STDERR_FILENO);
      decoder_ = ffglhost::SoundDecoder::Open(address, format);
    } catch (const ffglhost::HostError& error) {
      const std::string why = error.what();
      // The part of the decoder's message from its last " (" on is joined to a message that names
      // the --audio-in value.
      throw ffglhost::HostError("cannot listen to --audio-in " + *choice.device + why.substr(why.rfind(" (")));
    }
    if (!decoder_) throw ffglhost::HostError("--audio-in " + *choice.device + " gives no sound");
    live_ = true;
  } else if (choice.clip) {
    decoder_ = ffglhost::SoundDecoder::Open(*choice.clip);
  }
  // With no clip sound and no device, sampleRate_ stays 44100 and no thread starts. The message
  // reads "no sound in FILE" for a clip, or "no sound to follow" otherwise.
  if (!decoder_) {
    std::printf("ffgl-play: no sound %s%s: tempo 120 bpm, sound features 0\n", choice.clip ? "in " : "to follow",
                choice.clip ? choice.clip->c_str() : "");
    return;
  }
  sampleRate_ = decoder_->SourceRate();
  // keep_ is settled before the listener starts, because Listen reads it without the lock. A live
  // input is never played back, and an output that fails to open leaves the clip muted.
  keep_ = choice.play && !live_ && OpenOutput();
  listener_ = std::thread([this] { Listen(); });
  if (keep_) player_ = std::thread([this] { Play(); });
}

LiveSound::~LiveSound() {
  stop_ = true;
  if (listener_.joinable()) listener_.join();
  if (player_.joinable()) player_.join();
}

void LiveSound::Listen() {
  try {
    std::vector<float> piece;
    bool ended = false;
    // `ended` is true only when Read reports the end. Silence is then reported only for a sound
    // heard to its end, not for one stopped early by stop_.
    while (!stop_ && !(ended = !decoder_->Read(piece))) {
      const std::lock_guard<std::mutex> lock(mutex_);
      analyser_.Feed(piece.data(), piece.size(), timeline_);
      if (keep_) samples_.insert(samples_.end(), piece.begin(), piece.end());
    }
    // A clip is heard through ahead of its pictures, so silence is known early.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (ended && timeline_.Silent()) std::printf("ffgl-play: the sound is silent: tempo 120 bpm, sound features 0\n");
  } catch (...) {
    error_ = std::current_exception();
    failed_.store(true, std::memory_order_release);
  }
}

ffglhost::SoundFeatures LiveSound::At(double clipSeconds) {
  // The acquire load pairs with the listener's release store, so error_ is fully written before it
  // is rethrown.
  if (failed_.load(std::memory_order_acquire)) std::rethrow_exception(error_);
  if (!decoder_) {
    ffglhost::SoundFeatures f;
    // The clip time is converted to beats at the default tempo, then divided by the beats in a
    // bar, and the fraction left over is the phase through the bar.
    f.barPhase = static_cast<float>(std::fmod(clipSeconds * ffglhost::kDefaultBpm / 60.0 / ffglhost::kBeatsPerBar, 1.0));
    return f;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  // A live input is heard as it comes: its newest moment. A clip's sound is
  // taken to start with its pictures.
  return timeline_.At(live_ ? timeline_.Seconds() : clipSeconds, false);
}

void LiveSound::SetClock(double clipSeconds, bool paused) {
  // Relaxed stores are enough: the player reads both values once per chunk and nothing else
  // depends on their order.
  clock_.store(clipSeconds, std::memory_order_relaxed);
  paused_.store(paused, std::memory_order_relaxed);
}

bool LiveSound::OpenOutput() {
  RegisterDevices();
  auto output = std::make_unique<Output>();
  std::string why = "no output device";
  ffglhost::OutputCapture quiet(STDERR_FILENO);  // see the constructor
  // PulseAudio is tried first, then ALSA, each on its "default" device. Each try allocates a
  // context, adds one mono 16-bit stream at the analysis rate and writes the header, and the first
  // success is kept.
  for (const char* kind : {"pulse", "alsa"}) {
    if (avformat_alloc_output_context2(&output->file, nullptr, kind, "default") < 0 || !output->file) continue;
    AVStream* stream = avformat_new_stream(output->file, nullptr);
    if (stream) {
      stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
      stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
      stream->codecpar->sample_rate = ffglhost::kAnalysisRate;
      av_channel_layout_default(&stream->codecpar->ch_layout, 1);
      stream->time_base = AVRational{1, ffglhost::kAnalysisRate};
      const int opened = avformat_write_header(output->file, nullptr);
      if (opened >= 0) {
        quiet.Finish();
        output_ = std::move(output);
        return true;
      }
      why = std::string(kind) + ": " + ffglhost::FFmpegError(opened);
    }
    // Freeing the context and clearing file leaves the next try, and Output's destructor, starting
    // clean. `why` keeps the last header error for the warning.
    avformat_free_context(output->file);
    output->file = nullptr;
  }
  quiet.Finish();
  std::fprintf(stderr, "ffgl-play: warning: --sound has nowhere to play (%s); playing muted\n", why.c_str());
  return false;
}

// Feeds the device a chunk at a time (it takes them at its own pace),
// following the play clock: silence while paused, a jump when the clip
// loops or the clock runs away.
void LiveSound::Play() {
  // The cursor counts samples at the analysis rate, from the start of the clip.
  std::int64_t cursor = 0;
  while (!stop_) {
    const auto due = static_cast<std::int64_t>(clock_.load(std::memory_order_relaxed) * ffglhost::kAnalysisRate);
    // If the cursor strays from the clock by more than kDriftSeconds of samples, it jumps to the
    // clock. For example, when the clip loops from 30 s back to 0, due falls far below the cursor,
    // so the cursor snaps to 0.
    if (std::abs(static_cast<double>(due - cursor)) > kDriftSeconds * ffglhost::kAnalysisRate) cursor = due;
    const bool paused = paused_.load(std::memory_order_relaxed);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < kPlayChunk; ++i) {
        // A negative position, from a clock before 0, and samples not yet decoded or past the end
        // all play as silence.
        const auto at = static_cast<std::size_t>(std::max<std::int64_t>(0, cursor + i));
        const float s = !paused && at < samples_.size() ? samples_[at] : 0.0f;
        // Samples are clamped to plus or minus 1 and then scaled, so 0.5 becomes lround(16383.5) =
        // 16384.
        output_->chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
      }
    }
    // While paused, the cursor holds still and silent chunks keep pacing the device, so playback
    // resumes where it stopped.
    if (!paused) cursor += kPlayChunk;
    AVPacket* packet = output_->packet.get();
    // Each sample takes 2 bytes. A failed allocation or write ends only this thread, while
    // listening and analysis go on.
    if (av_new_packet(packet, kPlayChunk * 2) < 0) return;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(output_->chunk.data()), kPlayChunk * 2, packet->data);
    packet->pts = cursor;
    if (av_write_frame(output_->file, packet) < 0) {
      av_packet_unref(packet);
      return;
    }
    av_packet_unref(packet);
  }
}

}  // namespace ffglplay
