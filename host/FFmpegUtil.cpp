/*
 * Routes FFmpeg's log through a callback that keeps error-level lines in one process-wide list.
 * That list is guarded by a single mutex and capped at kMaxKept entries. CollectFFmpegLog installs
 * the callback, TakeFFmpegMessages empties the list, and PutBackFFmpegMessages restores earlier
 * messages ahead of newer ones.
 */
#include "host/FFmpegUtil.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <iterator>
#include <mutex>

namespace ffglhost {
namespace {

constexpr std::size_t kMaxKept = 1000;  // a badly damaged file must not fill memory

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& Kept() {
  static std::vector<std::string> messages;
  return messages;
}

void KeepMessage(void* context, int level, const char* format, va_list arguments) {
  // FFmpeg levels grow less severe as they rise, so warnings, info and debug lines are dropped
  // here.
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  // Setting prefix to 1 asks for the context prefix such as "[h264 @ 0x...]", which the code below
  // trims.
  int prefix = 1;
  av_log_format_line(context, level, format, arguments, line, sizeof line, &prefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return;
  // "[h264 @ 0x55d0...]": the address means nothing to a user and would keep
  // identical messages from being told once.
  if (const std::size_t at = text.find(" @ 0x"); at != std::string::npos)
    if (const std::size_t close = text.find(']', at); close != std::string::npos) text.erase(at, close - at);
  const std::lock_guard<std::mutex> lock(LogMutex());
  // Once full, new messages are dropped and the oldest are kept.
  if (Kept().size() < kMaxKept) Kept().push_back(std::move(text));
}

}  // namespace

std::string FFmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void CollectFFmpegLog() {
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback(KeepMessage);
}

std::vector<std::string> TakeFFmpegMessages() {
  const std::lock_guard<std::mutex> lock(LogMutex());
  std::vector<std::string> messages;
  // The swap leaves the kept list empty for the messages that come next.
  messages.swap(Kept());
  return messages;
}

void PutBackFFmpegMessages(std::vector<std::string> messages) {
  const std::lock_guard<std::mutex> lock(LogMutex());
  // If 2 messages are put back and 3 arrived since, the order is those 2 then those 3. The cap
  // then cuts from the newest end.
  messages.insert(messages.end(), std::make_move_iterator(Kept().begin()), std::make_move_iterator(Kept().end()));
  if (messages.size() > kMaxKept) messages.resize(kMaxKept);
  Kept().swap(messages);
}

}  // namespace ffglhost
