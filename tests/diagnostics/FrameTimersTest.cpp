// Pass timers on real contexts: the report every 30 frames, queries per GL
// context, nothing at all when off, and the host's state untouched.
#include "tests/diagnostics/DiagnosticsFixture.h"

#include "ffgl/GL.h"
#include "host/GLStateSnapshot.h"
#include "fx/diagnostics/FrameTimers.h"
#include "fx/diagnostics/PerfLog.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Index of the main pass group, the sixth name ("main") in the report line.
constexpr int kMain = 5;

class FrameTimersTest : public diagtest::DiagnosticsTest {
 protected:
  // Each test's reports go to a temporary file, with the totals cleared and the timers turned on.
  // TearDown turns the timers off before detaching the stream and closing the file.
  void SetUp() override {
    DiagnosticsTest::SetUp();
    report_ = std::tmpfile();
    ASSERT_NE(report_, nullptr);
    fx::SetPassTimeReportStream(report_);
    fx::ResetPassTimeTotals();
    fx::SetPassTimersEnabled(true);
  }
  void TearDown() override {
    fx::SetPassTimersEnabled(false);
    fx::SetPassTimeReportStream(nullptr);
    std::fclose(report_);
    DiagnosticsTest::TearDown();
  }

  // Every group begins; only the main group draws, and only it says so: an
  // empty group then counts exactly 0, so where the work lands does not
  // depend on how busy the machine is.
  static void Frame(fx::FrameTimers& timers) {
    for (int group = 0; group < fx::kPassGroupCount; ++group) {
      timers.BeginGroup(group, group == kMain);
      if (group == kMain) diagtest::GpuWork();
    }
    timers.FrameEnd();
  }

  // Flushes and rewinds so every line written so far is read, then seeks back to the end so later
  // reports are appended after them.
  std::vector<std::string> ReportLines() {
    std::fflush(report_);
    std::rewind(report_);
    std::vector<std::string> lines;
    // A line longer than 511 characters would come back as more than one entry.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, report_)) lines.emplace_back(buffer);
    std::fseek(report_, 0, SEEK_END);
    return lines;
  }

  std::FILE* report_ = nullptr;
};

TEST_F(FrameTimersTest, ReportOnEveryThirtiethFrameGivesPerGroupMeansWithTheWorkInMain) {
  fx::FrameTimers timers;
  // After 29 frames nothing is printed, but all 29 frames are already counted in the totals.
  for (int i = 0; i < 29; ++i) Frame(timers);
  EXPECT_TRUE(ReportLines().empty());
  EXPECT_EQ(fx::CurrentPassTimeTotals().frames, 29u);
  Frame(timers);
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 1u);
  double means[fx::kPassGroupCount] = {};
  // sscanf returns 8 only if every group label matched in order and every mean parsed.
  ASSERT_EQ(std::sscanf(lines[0].c_str(),
                        "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                        &means[0], &means[1], &means[2], &means[3], &means[4], &means[5], &means[6], &means[7]),
            8)
      << lines[0];
  EXPECT_EQ(lines[0].back(), '\n');
  for (int group = 0; group < fx::kPassGroupCount; ++group) {
    if (group == kMain)
      EXPECT_GT(means[group], 0.0) << lines[0];
    else
      EXPECT_EQ(means[group], 0.0) << "group " << group << ": " << lines[0];
  }
  // Once the report is printed, the per-group sums go back to zero.
  for (double sum : fx::CurrentPassTimeTotals().milliseconds) EXPECT_EQ(sum, 0.0) << "sums start again";

  // The next report needs a full 30 more frames, not one more.
  for (int i = 0; i < 29; ++i) Frame(timers);
  EXPECT_EQ(ReportLines().size(), 1u);
  Frame(timers);
  EXPECT_EQ(ReportLines().size(), 2u);
}

// first and second share the host context, and third runs in a second context made below.
TEST_F(FrameTimersTest, EachContextHasItsOwnQueriesDeletedWithItsLastInstance) {
  fx::FrameTimers first, second;
  Frame(first);
  Frame(second);
  const std::set<unsigned> namesInFirst = diagtest::ExistingQueries();
  ASSERT_FALSE(namesInFirst.empty());

  auto other = std::make_unique<ffglhost::Host>();  // current from here on
  fx::FrameTimers third;
  Frame(third);
  EXPECT_TRUE(other->TakeGLErrors().empty()) << "queries of another context were used";
  // Two contexts, not three instances: instances in the same context share its queries.
  EXPECT_EQ(fx::PassTimerContextCount(), 2);
  EXPECT_EQ(fx::CurrentPassTimeTotals().frames, 3u) << "frames of every context count together";
  third.Release();
  EXPECT_EQ(fx::PassTimerContextCount(), 1);
  // Releasing the last instance in the other context deletes that context's queries.
  // ExistingQueries checks the current context, which is still the other one.
  EXPECT_TRUE(diagtest::ExistingQueries().empty());
  EXPECT_TRUE(other->TakeGLErrors().empty());
  other.reset();

  // The host context is made current again before releasing first and second, so their queries are
  // deleted in the context that made them.
  HostGL().MakeCurrent();
  first.Release();
  EXPECT_EQ(fx::PassTimerContextCount(), 1);
  // First's release leaves the queries in place because second still uses them.
  EXPECT_EQ(diagtest::ExistingQueries(), namesInFirst) << "still used by the second instance";
  second.Release();
  EXPECT_EQ(fx::PassTimerContextCount(), 0);
  EXPECT_TRUE(diagtest::ExistingQueries().empty());
}

// -1 and kPassGroupCount are outside 0..kPassGroupCount-1. Each frame must still be counted.
TEST_F(FrameTimersTest, GroupsOutsideTheEightOnlyCloseTheRunningQuery) {
  fx::FrameTimers timers;
  for (int i = 0; i < 3; ++i) {
    timers.BeginGroup(kMain);
    timers.BeginGroup(-1);
    timers.BeginGroup(fx::kPassGroupCount);
    timers.BeginGroup(kMain);
    timers.FrameEnd();
  }
  EXPECT_EQ(fx::CurrentPassTimeTotals().frames, 3u);
}

TEST_F(FrameTimersTest, AGroupThatDrawsNothingCountsZeroAndEndsTheRunningQuery) {
  fx::FrameTimers timers;
  for (int i = 0; i < 30; ++i) {
    timers.BeginGroup(kMain);
    diagtest::GpuWork();
    // Work after a group said it draws nothing is timed by no group.
    timers.BeginGroup(kMain + 1, false);
    diagtest::GpuWork();
    timers.FrameEnd();
  }
  const auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 1u);
  double means[fx::kPassGroupCount] = {};
  ASSERT_EQ(std::sscanf(lines[0].c_str(),
                        "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                        &means[0], &means[1], &means[2], &means[3], &means[4], &means[5], &means[6], &means[7]),
            8);
  EXPECT_GT(means[kMain], 0.0);
  EXPECT_EQ(means[kMain + 1], 0.0) << lines[0];
}

TEST_F(FrameTimersTest, OffMakesNoQueryCountsNothingAndPrintsNothing) {
  // Turned off before the instance is made, so it never creates a context or a query.
  fx::SetPassTimersEnabled(false);
  fx::FrameTimers timers;
  for (int i = 0; i < 60; ++i) Frame(timers);
  EXPECT_EQ(fx::PassTimerContextCount(), 0);
  EXPECT_TRUE(diagtest::ExistingQueries().empty());
  EXPECT_EQ(fx::CurrentPassTimeTotals().frames, 0u);
  EXPECT_TRUE(ReportLines().empty());
}

TEST_F(FrameTimersTest, BothInstrumentsOnLeaveTheHostStateAsFound) {
  // FX_PERF=1 turns PerfLog's own queries on, so both instruments run at the same time.
  diagtest::SetEnv("FX_PERF", "1");
  fx::FrameTimers timers;
  fx::PerfLog log("Kyvi Quorvelin");
  for (int i = 0; i < 31; ++i) {
    // The clock moves one second each frame. After 31 frames the timers print exactly one report.
    diagtest::SetNow(1000.0 + i);
    const auto before = ffglhost::GLStateSnapshot::Capture();
    log.FrameStart();
    Frame(timers);
    log.FrameEnd(64, 64, 1.0f);
    // The full GL state is captured before and after every frame, and any difference fails the
    // test at once.
    const auto changes = before.DifferencesTo(ffglhost::GLStateSnapshot::Capture());
    ASSERT_TRUE(changes.empty()) << changes.front();
  }
  EXPECT_TRUE(log.QueriesMade());
  EXPECT_EQ(ReportLines().size(), 1u);
}

TEST(PassTimeReport, PrintsTheEightMeansWithThreeDecimalsInGroupOrder) {
  // Rounding to three decimals turns 12.3456 into 12.346 and 0.0004 into 0.000.
  const double means[fx::kPassGroupCount] = {0.5, 1.0, 0.0, 0.0, 0.0, 12.3456, 0.0004, 2.0};
  EXPECT_EQ(fx::FormatPassTimeReport(means),
            "passes ms: stab 0.500 fields 1.000 hist 0.000 pre 0.000 state 0.000 main 12.346 blit 0.000 debris "
            "2.000\n");
}

}  // namespace
