// Small helpers over FFmpeg's C interface: error texts, FFmpeg's own log
// messages and owning pointers.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

namespace ffglhost {

std::string FFmpegError(int code);

// FFmpeg prints nothing itself: its error messages (decoding problems in a
// damaged file, for instance) are kept, one line each, for the caller to
// report as warnings. Safe to call from any thread, and more than once.
void CollectFFmpegLog();
// Returns and forgets the messages kept so far.
std::vector<std::string> TakeFFmpegMessages();
// Keeps `messages` again, before any kept since (for work whose own
// messages are not to be reported: take, work, take, put back).
void PutBackFFmpegMessages(std::vector<std::string> messages);

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct InputFormatClose {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatClose>;

}  // namespace ffglhost
