/*
 * Turns an FFmpeg error code into its message, and sets FFmpeg's log level to quiet for the whole
 * process.
 */
#include "FFmpegUtil.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace ffglrender {

std::string FFmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void SilenceFFmpegLog() { av_log_set_level(AV_LOG_QUIET); }

}  // namespace ffglrender
