#include "host/render/AudioTrack.h"

#include "host/HostError.h"

#include <cmath>

namespace ffglrender {
using ffglhost::HostError;

std::unique_ptr<AudioTrack> AudioTrack::Open(const std::string& input, double start, double origin) {
  std::unique_ptr<AudioTrack> track(new AudioTrack());
  AVFormatContext* opened = nullptr;
  if (input.find('%') != std::string::npos || avformat_open_input(&opened, input.c_str(), nullptr, nullptr) < 0) return nullptr;
  track->input_.reset(opened);
  if (avformat_find_stream_info(opened, nullptr) < 0) return nullptr;
  track->streamIndex_ = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (track->streamIndex_ < 0) return nullptr;
  for (unsigned i = 0; i < opened->nb_streams; ++i)
    if (static_cast<int>(i) != track->streamIndex_) opened->streams[i]->discard = AVDISCARD_ALL;
  track->start_ = start;
  track->origin_ = origin;
  if (start > 0.0) av_seek_frame(opened, -1, static_cast<std::int64_t>((origin + start) * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
  return track;
}

AudioTrack::~AudioTrack() = default;

void AudioTrack::AddStream(AVFormatContext* file) {
  const AVStream* in = input_->streams[streamIndex_];
  if (avformat_query_codec(file->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
    transcoder_ = std::make_unique<AudioTranscoder>(*in, file, start_, origin_);
    description_ = transcoder_->Description();
    return;
  }
  output_ = avformat_new_stream(file, nullptr);
  if (!output_) throw HostError("audio: no stream");
  const int copied = avcodec_parameters_copy(output_->codecpar, in->codecpar);
  if (copied < 0) throw HostError("audio: stream parameters (" + ffglhost::FFmpegError(copied) + ")");
  output_->codecpar->codec_tag = 0;
  // Fine enough for any trim: some files count sound in whole packets.
  output_->time_base = in->codecpar->sample_rate > 0 ? AVRational{1, in->codecpar->sample_rate} : in->time_base;
  description_ = std::string("copied ") + avcodec_get_name(in->codecpar->codec_id);
}

void AudioTrack::WriteUntil(AVFormatContext* file, double seconds, bool last) {
  if (transcoder_)
    TranscodeUntil(file, seconds, last);
  else
    CopyUntil(file, seconds, last);
  if (last) {
    DropPacket();
    inputEnded_ = true;
  }
}

// The next packet of the sound not yet handed on, read when there is none;
// null at the end of the input.
AVPacket* AudioTrack::NextPacket() {
  while (!pending_ && !inputEnded_) {
    if (av_read_frame(input_.get(), packet_.get()) < 0) {
      inputEnded_ = true;
      break;
    }
    if (packet_->stream_index == streamIndex_ && packet_->pts != AV_NOPTS_VALUE)
      pending_ = true;
    else
      av_packet_unref(packet_.get());
  }
  return pending_ ? packet_.get() : nullptr;
}

void AudioTrack::DropPacket() {
  av_packet_unref(packet_.get());
  pending_ = false;
}

// Where a packet starts in the output, in seconds.
double AudioTrack::OutputSeconds(const AVPacket& packet) const {
  return static_cast<double>(packet.pts) * av_q2d(input_->streams[streamIndex_]->time_base) - origin_ - start_;
}

// Before the stream's start: the encoder's priming, which players hide.
bool AudioTrack::IsPriming(const AVPacket& packet) const {
  const AVStream* in = input_->streams[streamIndex_];
  return in->start_time != AV_NOPTS_VALUE && packet.pts < in->start_time;
}

// Whole packets, each where the larger part of it plays: a packet across
// a frame's end waits for the next frame. Reads ahead a little beyond
// `seconds` so that the muxer can interleave.
void AudioTrack::CopyUntil(AVFormatContext* file, double seconds, bool) {
  const AVStream* in = input_->streams[streamIndex_];
  const double base = av_q2d(in->time_base);
  const std::int64_t shift = std::llround((origin_ + start_) / av_q2d(output_->time_base));
  while (AVPacket* packet = NextPacket()) {
    const double middle = OutputSeconds(*packet) + 0.5 * static_cast<double>(packet->duration) * base;
    if (middle >= seconds) break;
    // Priming goes along when the render starts with the sound, so that
    // the first packet decodes whole; the output hides it as the input did.
    if (middle >= 0.0 || (start_ == 0.0 && IsPriming(*packet))) {
      av_packet_rescale_ts(packet, in->time_base, output_->time_base);
      packet->pts -= shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
      packet->stream_index = output_->index;
      const int written = av_interleaved_write_frame(file, packet);
      if (written < 0) throw HostError("audio: writing a packet failed (" + ffglhost::FFmpegError(written) + ")");
    }
    DropPacket();
  }
}

void AudioTrack::TranscodeUntil(AVFormatContext* file, double seconds, bool last) {
  while (AVPacket* packet = NextPacket()) {
    if (OutputSeconds(*packet) >= seconds) break;
    transcoder_->Decode(*packet);
    DropPacket();
  }
  transcoder_->Encode(file, seconds, last);
}

}  // namespace ffglrender
