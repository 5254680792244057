// The input's sound, carried into a video output and trimmed to the frames
// rendered. Copied as it is when the container can hold it; otherwise
// decoded and re-encoded (see AudioTranscoder). Copied sound is cut at
// whole packets, each going with the frame where the larger part of it
// plays, so nothing is lost between frames and the ends are within half a
// packet (a few hundredths of a second); re-encoded sound is cut to the
// sample.
#pragma once

#include "host/render/AudioTranscoder.h"
#include "host/FFmpegUtil.h"
#include "host/render/VideoWriter.h"

#include <memory>
#include <string>

namespace ffglrender {

class AudioTrack final : public AudioFeed {
 public:
  // Null when the input has no sound. `start` is the input position of the
  // first frame, in seconds from `origin`: where the first picture stands on
  // the file's clock, so that sound and pictures stay together even when
  // the sound starts earlier. Throws ffglhost::HostError when the input
  // cannot be read.
  static std::unique_ptr<AudioTrack> Open(const std::string& input, double start, double origin = 0.0);
  ~AudioTrack() override;

  void AddStream(AVFormatContext* file) override;
  void WriteUntil(AVFormatContext* file, double seconds, bool last) override;
  // "copied aac" or "re-encoded pcm_s16le to aac"; empty before AddStream.
  const std::string& Description() const { return description_; }

 private:
  AudioTrack() = default;
  AVPacket* NextPacket();
  void DropPacket();
  double OutputSeconds(const AVPacket& packet) const;
  bool IsPriming(const AVPacket& packet) const;
  void CopyUntil(AVFormatContext* file, double seconds, bool last);
  void TranscodeUntil(AVFormatContext* file, double seconds, bool last);

  ffglhost::InputFormatPtr input_;
  int streamIndex_ = -1;
  double start_ = 0.0;
  double origin_ = 0.0;
  AVStream* output_ = nullptr;                    // the copied stream
  std::unique_ptr<AudioTranscoder> transcoder_;  // or the re-encoded one
  ffglhost::PacketPtr packet_{av_packet_alloc()};
  bool pending_ = false;  // packet_ holds one read but not yet handed on
  bool inputEnded_ = false;
  std::string description_;
};

}  // namespace ffglrender
