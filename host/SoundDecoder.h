// A file's sound (or a live input's, through one of FFmpeg's devices)
// decoded and brought to one channel of float samples at the analysis rate,
// piece by piece, for SoundAnalyser.
#pragma once

#include "host/FFmpegUtil.h"

#include <memory>
#include <string>
#include <vector>

struct AVInputFormat;
struct SwrContext;

namespace ffglhost {

class SoundDecoder {
 public:
  // Null when the input has no sound stream (an image sequence has none).
  // `device` names an FFmpeg input device (pulse, alsa) that `path` is an
  // address of. Throws HostError when the input or its device cannot be
  // opened, or no decoder fits its sound. A file is read from `from`
  // seconds on its own clock (from the packet before it).
  static std::unique_ptr<SoundDecoder> Open(const std::string& path, const AVInputFormat* device = nullptr,
                                            double from = 0.0);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Appends the samples of the next packet or more to `samples` (cleared
  // first); false at the end of the input. A damaged packet is skipped, with
  // FFmpeg's message kept.
  bool Read(std::vector<float>& samples);
  // Where the first sample stands on the file's clock, in seconds; known
  // after the first Read that returned samples.
  double FirstSampleSeconds() const { return firstSeconds_; }
  // The sound's own sample rate.
  int SourceRate() const;
  // Declared length in seconds, when known.
  double DurationSeconds() const;

 private:
  SoundDecoder() = default;
  void Convert(const AVFrame& frame, std::vector<float>& samples);

  InputFormatPtr input_;
  int stream_ = -1;
  CodecContextPtr decoder_;
  SwrContext* resample_ = nullptr;
  PacketPtr packet_{av_packet_alloc()};
  FramePtr frame_{av_frame_alloc()};
  std::vector<float> converted_;
  double firstSeconds_ = 0.0;
  bool started_ = false;
  bool flushed_ = false;
};


}  // namespace ffglhost
