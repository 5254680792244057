// Programs with identical sources share one GL program per context, counted
// by their users, and a program GL no longer knows is never handed out.
#include "host/GLContext.h"
#include "ffgl/Log.h"
#include "ffgl/ShaderProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kVertex =
    "#version 410 core\nlayout(location = 0) in vec4 vPosition;\nvoid main() { gl_Position = vPosition; }\n";
constexpr const char* kRed = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n";
constexpr const char* kGreen = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";

class ShaderProgramCache : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.MakeCurrent();
    glewExperimental = GL_TRUE;
    (void)glewInit();  // under EGL it reports no GLX display; the core entry points are what count
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  ffglhost::GLContext context_;
};

TEST_F(ShaderProgramCache, IdenticalSourcesShareOneProgramUntilTheLastUserLeaves) {
  const std::size_t before = ffgl::SharedProgramCount();
  ffgl::ShaderProgram first, second, other;
  ASSERT_TRUE(first.Compile(kVertex, kRed));
  ASSERT_TRUE(second.Compile(kVertex, kRed));
  ASSERT_TRUE(other.Compile(kVertex, kGreen));
  EXPECT_EQ(first.GetGLID(), second.GetGLID());
  EXPECT_NE(first.GetGLID(), other.GetGLID());
  EXPECT_EQ(ffgl::SharedProgramCount(), before + 2);

  const GLuint shared = first.GetGLID();
  first.Release();
  EXPECT_EQ(glIsProgram(shared), GL_TRUE);
  second.Release();
  EXPECT_EQ(glIsProgram(shared), GL_FALSE);
  other.Release();
  EXPECT_EQ(ffgl::SharedProgramCount(), before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderProgramCache, AnotherContextGetsItsOwnProgram) {
  ffgl::ShaderProgram here;
  ASSERT_TRUE(here.Compile(kVertex, kRed));
  {
    ffglhost::GLContext elsewhere;  // made current by its constructor
    ffgl::ShaderProgram there;
    ASSERT_TRUE(there.Compile(kVertex, kRed));
    EXPECT_EQ(ffgl::SharedProgramCount(), 2u);
    there.Release();
  }
  context_.MakeCurrent();
  EXPECT_EQ(glIsProgram(here.GetGLID()), GL_TRUE);
  here.Release();
}

// A program let go of with another context current: that context's object
// under the same number survives, and the program is only dropped (left in
// its own context) and forgotten by the cache.
TEST_F(ShaderProgramCache, TheLastUserLeavingInAnotherContextDeletesNothingThere) {
  const std::size_t before = ffgl::SharedProgramCount();
  auto mine = std::make_unique<ffgl::ShaderProgram>();
  ASSERT_TRUE(mine->Compile(kVertex, kRed));
  const GLuint name = mine->GetGLID();
  {
    ffglhost::GLContext elsewhere;  // made current by its constructor
    std::vector<GLuint> theirs;
    // Fresh contexts hand out the same first numbers: make sure this one
    // holds a program under our program's number.
    while (theirs.size() < 64 && (theirs.empty() || theirs.back() < name)) theirs.push_back(glCreateProgram());
    ASSERT_EQ(glIsProgram(name), GL_TRUE);
    mine.reset();
    EXPECT_EQ(glIsProgram(name), GL_TRUE) << "a program of another context was deleted";
    EXPECT_EQ(ffgl::SharedProgramCount(), before);
    for (GLuint program : theirs) glDeleteProgram(program);
  }
  context_.MakeCurrent();
  EXPECT_EQ(glIsProgram(name), GL_TRUE) << "dropped, not deleted";
  glDeleteProgram(name);
}

TEST_F(ShaderProgramCache, AProgramDeletedBehindItsBackIsBuiltAgain) {
  ffgl::ShaderProgram first, second;
  ASSERT_TRUE(first.Compile(kVertex, kRed));
  glDeleteProgram(first.GetGLID());  // as if its context had been torn down
  ASSERT_TRUE(second.Compile(kVertex, kRed));
  EXPECT_EQ(glIsProgram(second.GetGLID()), GL_TRUE);
  // The old user letting go must not take the new program with it.
  first.Release();
  EXPECT_EQ(glIsProgram(second.GetGLID()), GL_TRUE);
  second.Release();
}

TEST_F(ShaderProgramCache, CompileErrorsAreRefusedAndLocationsCached) {
  ffgl::ShaderProgram broken;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(broken.Compile(kVertex, "#version 410 core\nvoid main() { nonsense; }\n"));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Fragment Shader error: ", 0), 0u);
  EXPECT_FALSE(broken.IsReady());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(broken.Compile("#version 410 core\nvoid main() { nonsense; }\n", kRed));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Vertex Shader error: ", 0), 0u);

  ffgl::ShaderProgram program;
  ASSERT_TRUE(program.Compile(kVertex, "#version 410 core\nuniform float gain;\nout vec4 c;\nvoid main() { c = vec4(gain); }\n"));
  EXPECT_GE(program.Location("gain"), 0);
  EXPECT_EQ(program.Location("gain"), program.Location("gain"));
  EXPECT_EQ(program.Location("missing"), -1);
  program.Release();
}

std::vector<std::string> hostLines;
void RecordHostLine(char* text) { hostLines.emplace_back(text ? text : "(null)"); }

// A host's log function sees each error once, with the same text as the
// standard output; once removed, errors reach standard output only.
TEST_F(ShaderProgramCache, CompileErrorsReachTheHostLogFunctionWhileOneIsInstalled) {
  constexpr const char* kBroken = "#version 410 core\nvoid main() { undefinedName; }\n";
  hostLines.clear();
  ffgl::SetHostLogFunction(RecordHostLine);
  ffgl::ShaderProgram broken;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(broken.Compile(kVertex, kBroken));
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(hostLines.size(), 1u);
  EXPECT_EQ(hostLines[0], printed);
  EXPECT_EQ(hostLines[0].rfind("Fragment Shader error: ", 0), 0u) << hostLines[0];
  EXPECT_NE(hostLines[0].find("undefinedName"), std::string::npos) << hostLines[0];

  ffgl::SetHostLogFunction(nullptr);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(broken.Compile(kVertex, kBroken));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Fragment Shader error: ", 0), 0u);
  EXPECT_EQ(hostLines.size(), 1u) << "a removed log function was still called";
}

}  // namespace
