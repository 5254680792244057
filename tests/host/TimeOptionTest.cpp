// Times on ffgl-render's command line, written as ffmpeg takes them.
#include "host/render/Options.h"

#include <gtest/gtest.h>

namespace {

// Units s, ms and us scale the number. Clock times give minutes:seconds or hours:minutes:seconds
// with an optional fraction. Without an hours field the minutes may pass 59, so 75:30 gives 4530
// s. A trailing s is still allowed after a clock time.
TEST(TimeOption, TakesSecondsAndClockTimesAsFfmpegDoes) {
  const std::vector<std::pair<std::string, double>> good = {
      {"2.5", 2.5},       {"2.5s", 2.5},        {"0", 0.0},         {"500ms", 0.5},          {"250000us", 0.25},
      {"1:05", 65.0},     {"01:05.250", 65.25}, {"75:30", 4530.0},  {"1:02:03.5", 3723.5},   {"00:00:07", 7.0},
      {"1:02:03.5s", 3723.5},
  };
  for (const auto& [text, seconds] : good) {
    const std::optional<double> parsed = ffglhost::ParseSeconds(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_DOUBLE_EQ(*parsed, seconds) << text;
  }
  // Refused: negative values, 60 or more in a seconds field, 75 minutes once hours are given, four
  // fields, non-finite words, any unit but s after a clock time, and empty fields.
  for (const std::string text : {"", "-1", "1:60", "1:75:00", "1:2:3:4", "1:-5", "abc", "nan", "inf", "1:05ms", "s", ":5", "5:"})
    EXPECT_FALSE(ffglhost::ParseSeconds(text).has_value()) << text;
}

TEST(TimeOption, EveryOptionThatTakesATimeTakesAClockTime) {
  // A --set-at time may itself contain colons: 1:07.5:Gain=1 yields 67.5 s and the name Gain.
  const ffglrender::Options o = ffglrender::ParseOptions(
      {"--start", "0:01:05.5", "--duration", "00:10", "--set-at", "1:07.5:Gain=1", "--set-at", "250ms:Gain=0"});
  EXPECT_DOUBLE_EQ(o.start, 65.5);
  EXPECT_DOUBLE_EQ(*o.duration, 10.0);
  ASSERT_EQ(o.timedSettings.size(), 2u);
  EXPECT_DOUBLE_EQ(o.timedSettings[0].seconds, 67.5);
  EXPECT_EQ(o.timedSettings[0].name, "Gain");
  EXPECT_DOUBLE_EQ(o.timedSettings[1].seconds, 0.25);
  // A bad time makes ParseOptions throw UsageError.
  EXPECT_THROW(ffglrender::ParseOptions({"--start", "1:60"}), ffglhost::UsageError);
}

}  // namespace
