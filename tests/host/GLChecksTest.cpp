// The host's own checks: a state change a plugin forgets to undo is named,
// and a GL error is recorded, whether or not the driver has a debug callback.
#include "host/GLContext.h"
#include "host/GLDebugLog.h"
#include "host/GLObjects.h"
#include "host/GLStateSnapshot.h"
#include "host/Host.h"
#include "host/OutputCapture.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <functional>

namespace {

using ffglhost::GLStateSnapshot;

// Each case makes one change, expects a fresh snapshot to differ from the earlier one in exactly
// one line beginning with the expected text, then undoes it so the next case starts from the same
// state.
TEST(GLChecks, NamesEveryKindOfStateLeftBehind) {
  ffglhost::Host host;
  ffglhost::Texture texture = ffglhost::MakeTexture();
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  struct Case {
    const char* expected;
    std::function<void()> change;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"blend enabled: 0 -> 1", [] { glEnable(GL_BLEND); }, [] { glDisable(GL_BLEND); }},
      {"scissor test enabled: 0 -> 1", [] { glEnable(GL_SCISSOR_TEST); }, [] { glDisable(GL_SCISSOR_TEST); }},
      {"active texture unit: 0 -> 3", [] { glActiveTexture(GL_TEXTURE3); }, [] { glActiveTexture(GL_TEXTURE0); }},
      {"2D texture on unit 0: 0 -> ", [&] { glBindTexture(GL_TEXTURE_2D, texture.Name()); },
       [] { glBindTexture(GL_TEXTURE_2D, 0); }},
      // A high unit, past the first sixteen.
      {"2D texture on unit 31: 0 -> ",
       [&] {
         // Unit 0 is made active again, so the only difference left is the binding on unit 31.
         glActiveTexture(GL_TEXTURE31);
         glBindTexture(GL_TEXTURE_2D, texture.Name());
         glActiveTexture(GL_TEXTURE0);
       },
       [] {
         glActiveTexture(GL_TEXTURE31);
         glBindTexture(GL_TEXTURE_2D, 0);
         glActiveTexture(GL_TEXTURE0);
       }},
      {"vertex array: 0 -> ", [&] { glBindVertexArray(vertexArray); }, [] { glBindVertexArray(0); }},
      {"clear colour: (0 0 0 0) -> (1 0 0 1)", [] { glClearColor(1, 0, 0, 1); }, [] { glClearColor(0, 0, 0, 0); }},
      {"viewport: (0 0 ", [] { glViewport(1, 2, 3, 4); }, [] { glViewport(0, 0, 1, 1); }},
  };
  // A known viewport first, so the viewport case's "(0 0 " prefix matches and its undo returns to
  // the same rectangle.
  glViewport(0, 0, 1, 1);
  for (const Case& c : cases) {
    const GLStateSnapshot before = GLStateSnapshot::Capture();
    // Two captures with nothing between them must not differ, which shows capturing changes no
    // state.
    EXPECT_TRUE(before.DifferencesTo(GLStateSnapshot::Capture()).empty()) << "capturing changed the state";
    c.change();
    const std::vector<std::string> differences = before.DifferencesTo(GLStateSnapshot::Capture());
    ASSERT_EQ(differences.size(), 1u) << c.expected;
    // rfind from position 0 tests only for a prefix; texture and vertex array cases stop at the
    // arrow because the object names are not known ahead.
    EXPECT_EQ(differences[0].rfind(c.expected, 0), 0u) << differences[0];
    c.undo();
  }
  glDeleteVertexArrays(1, &vertexArray);
  // The whole run, deletion included, must leave no GL error.
  EXPECT_TRUE(host.TakeGLErrors().empty());
}

TEST(GLChecks, RecordsErrorsOnce) {
  ffglhost::Host host;
  EXPECT_TRUE(host.HasDebugCallback()) << "the driver offers KHR_debug; the callback should be on";
  glEnable(0x1234);  // not a capability
  // Taking the errors empties the record, so the second take below finds nothing.
  std::vector<std::string> errors = host.TakeGLErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("GL error", 0), 0u) << errors[0];
  EXPECT_TRUE(host.TakeGLErrors().empty());
}

TEST(GLChecks, PollsTheErrorFlagWithoutACallback) {
  // A driver without KHR_debug: the log falls back to glGetError.
  ffglhost::GLContext context;
  ffglhost::LoadHostGL();
  ffglhost::GLDebugLog log;
  glEnable(0x1234);
  // The enum's name is spelled out in the message, and the second Take shows nothing is reported
  // twice.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"GL error flag left set: GL_INVALID_ENUM"}));
  EXPECT_TRUE(log.Take().empty());
}

TEST(OutputCapture, CatchesWhatIsPrintedAndRestoresTheStream) {
  std::string captured, capturedError;
  {
    // Descriptors 1 and 2 are standard output and standard error; both captures are finished
    // before they leave scope.
    ffglhost::OutputCapture out(1), err(2);
    std::printf("Fragment Shader error: line 3\n");
    std::fputs("to standard error", stderr);
    captured = out.Finish();
    capturedError = err.Finish();
  }
  EXPECT_EQ(captured, "Fragment Shader error: line 3\n");
  EXPECT_EQ(capturedError, "to standard error");
  // A new capture of descriptor 1 after the first ones are gone must still work, showing the
  // stream was put back.
  ffglhost::OutputCapture second(1);
  std::printf("again");
  EXPECT_EQ(second.Finish(), "again");
}

TEST(ImageAlpha, PremultipliesAndBack) {
  ffglhost::Image image(2, 1);
  image.Set(0, 0, {200, 100, 50, 128});
  image.Set(1, 0, {255, 255, 255, 0});
  ffglhost::Premultiply(image);
  // 200 x 128/255 = 100.39 rounds to 100; 100 and 50 go to 50.2 and 25.1, rounding to 50 and 25.
  EXPECT_EQ(image.At(0, 0), (ffglhost::Rgba8{100, 50, 25, 128}));
  // A fully transparent pixel loses its colour entirely.
  EXPECT_EQ(image.At(1, 0), (ffglhost::Rgba8{0, 0, 0, 0}));
  ffglhost::Unpremultiply(image);
  // Back again, 100 x 255/128 = 199.2 rounds to 199, so red loses one level; 50 and 25 give 99.6
  // and 49.8, rounding back to 100 and 50.
  EXPECT_EQ(image.At(0, 0), (ffglhost::Rgba8{199, 100, 50, 128}));
}

}  // namespace
