// The input's sound decoded, resampled and encoded again, for a container
// that cannot hold it as it is: AAC for .mp4 and .mov, Opus for .webm, at
// most two channels. Trimmed to the sample: what lies before the first
// frame is dropped, and the end is cut where the video ends.
#pragma once

#include "host/FFmpegUtil.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ffglrender {

class AudioTranscoder {
 public:
  // Adds the encoded stream to `file` (before its header is written).
  // `start` is the input position of the first frame, in seconds from
  // `origin` on the file's clock. Throws ffglhost::HostError when no
  // decoder or encoder fits.
  AudioTranscoder(const AVStream& input, AVFormatContext* file, double start, double origin);
  ~AudioTranscoder();
  AudioTranscoder(const AudioTranscoder&) = delete;
  AudioTranscoder& operator=(const AudioTranscoder&) = delete;

  // "re-encoded pcm_s16le to aac".
  const std::string& Description() const { return description_; }
  // Decodes one packet of the input stream into samples waiting to be
  // encoded. A damaged packet is skipped, with FFmpeg's message.
  void Decode(const AVPacket& packet);
  // Encodes whole encoder frames up to `seconds` of output time; with
  // `last`, the rest up to `seconds` and what the encoder still holds.
  void Encode(AVFormatContext* file, double seconds, bool last);

 private:
  void Resample(const AVFrame& decoded);
  void EncodeChunk(AVFormatContext* file, int samples);
  void WriteEncoded(AVFormatContext* file);

  struct Impl;
  std::unique_ptr<Impl> m_;
  std::string description_;
};

}  // namespace ffglrender
