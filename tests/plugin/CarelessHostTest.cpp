// Hosts that bend the rules: input records naming textures that do not
// exist or allocations GL cannot make, and clean-up with some other context
// current. Each frame is refused or each clean-up done without a GL error,
// the host's GL state is left as found, nothing of anyone else is touched,
// and the instance (or a new one) works again afterwards.
#include "host/Host.h"
#include "host/HostGL.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ffglhost::Image;

constexpr int kSide = 32;
// What the host framebuffer holds before each frame: a refused frame leaves it.
constexpr std::array<float, 4> kClear = {0.25f, 0.5f, 0.75f, 1.0f};
const Image kUntouched(kSide, kSide, {64, 128, 191, 255});

class CarelessHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new ffglhost::Host();
    library_ = new ffglhost::PluginLibrary(kyvitest::QuorvelinPath());
  }
  static void TearDownTestSuite() {
    delete library_;
    delete home_;
  }
  void SetUp() override { home_->MakeCurrent(); }

  static ffglhost::FrameSettings Settings(double time = 0.0) {
    ffglhost::FrameSettings settings;
    settings.time = time;
    settings.clearColour = kClear;
    return settings;
  }
  // A frame that must draw and leave the host's GL state clean.
  static void ExpectGoodFrame(ffglhost::PluginInstance& instance, const Image& input, double time = 0.0) {
    const ffglhost::FrameResult frame = instance.Process(input, Settings(time));
    EXPECT_TRUE(frame.Succeeded());
    EXPECT_TRUE(frame.report.Clean()) << frame.report.Summary();
    EXPECT_FALSE(kyvitest::ImagesNear(frame.output, kUntouched, 1)) << "nothing drawn";
  }
  // A frame that must be refused without a trace.
  static void ExpectRefusedFrame(ffglhost::PluginInstance& instance, const FFGLTextureStruct& record) {
    const ffglhost::FrameResult frame = instance.ProcessTextures({record}, Settings());
    EXPECT_EQ(frame.result, FF_FAIL);
    EXPECT_TRUE(frame.report.Clean()) << frame.report.Summary();
    EXPECT_TRUE(kyvitest::ImagesNear(frame.output, kUntouched, 1));
  }

  static ffglhost::Host* home_;
  static ffglhost::PluginLibrary* library_;
};
ffglhost::Host* CarelessHost::home_ = nullptr;
ffglhost::PluginLibrary* CarelessHost::library_ = nullptr;

FFGLTextureStruct Record(GLuint handle, FFUInt32 hardwareWidth = kSide, FFUInt32 hardwareHeight = kSide) {
  return {kSide, kSide, hardwareWidth, hardwareHeight, handle};
}

TEST_F(CarelessHost, InputTexturesThatDoNotExistAreRefusedAndTheNextGoodFrameDraws) {
  ffglhost::PluginInstance instance(*library_, *home_, kSide, kSide);
  const Image input = kyvitest::PatternImage(kSide, kSide);
  ExpectGoodFrame(instance, input);

  GLuint deleted = 0;
  glGenTextures(1, &deleted);
  glBindTexture(GL_TEXTURE_2D, deleted);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &deleted);
  struct Case {
    const char* what;
    GLuint handle;
  };
  for (const Case& c : {Case{"never made", 4242u}, Case{"deleted", deleted}, Case{"none", 0u}}) {
    SCOPED_TRACE(c.what);
    ExpectRefusedFrame(instance, Record(c.handle));
    ExpectRefusedFrame(instance, Record(c.handle));  // the same bad handle twice in a row
    ExpectGoodFrame(instance, input);
  }
}

TEST_F(CarelessHost, AllocationsBeyondTheLargestTextureAreRefused) {
  ffglhost::PluginInstance instance(*library_, *home_, kSide, kSide);
  // The input copy that steadies key edges is as large as the allocation.
  instance.SetParameterText("Scope", "Person");
  instance.SetParameter("Edge_Smooth", 0.8f);
  const Image input = kyvitest::PatternImage(kSide, kSide);
  ExpectGoodFrame(instance, input);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const auto justTooLarge = static_cast<FFUInt32>(largest) + 1;
  const GLuint real = instance.InputTextureName();
  for (const FFGLTextureStruct& record :
       {Record(real, justTooLarge, kSide), Record(real, kSide, justTooLarge), Record(real, 100000, kSide),
        Record(real, 1u << 31, 1u << 31), Record(real, 0xFFFFFFFFu, 0xFFFFFFFFu)}) {
    SCOPED_TRACE(std::to_string(record.HardwareWidth) + " x " + std::to_string(record.HardwareHeight));
    ExpectRefusedFrame(instance, record);
  }
  ExpectGoodFrame(instance, input);
}

// Objects of every kind the plugin makes, in a context of their own, under
// the same small numbers a fresh context hands out first.
class Strangers {
 public:
  static constexpr GLsizei kEach = 256;
  Strangers() {
    for (auto& [kind, generate, bind, exists, remove] : Kinds()) {
      std::vector<GLuint>& names = names_.emplace_back(kEach);
      generate(names);
      for (GLuint name : names) bind(name);
    }
  }
  // "texture 12" for every object no longer there.
  std::vector<std::string> Missing() const {
    std::vector<std::string> missing;
    for (std::size_t k = 0; k < Kinds().size(); ++k)
      for (GLuint name : names_[k])
        if (Kinds()[k].exists(name) != GL_TRUE) missing.push_back(Kinds()[k].kind + std::string(" ") + std::to_string(name));
    return missing;
  }
  ~Strangers() {
    for (std::size_t k = 0; k < Kinds().size(); ++k) Kinds()[k].remove(names_[k]);
  }
  Strangers(const Strangers&) = delete;
  Strangers& operator=(const Strangers&) = delete;

 private:
  struct Kind {
    const char* kind;
    std::function<void(std::vector<GLuint>&)> generate;
    std::function<void(GLuint)> bind;  // an object exists once bound
    std::function<GLboolean(GLuint)> exists;
    std::function<void(const std::vector<GLuint>&)> remove;
  };
  static const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"texture", [](auto& n) { glGenTextures(kEach, n.data()); },
         [](GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }, [](GLuint name) { return glIsTexture(name); },
         [](const auto& n) { glDeleteTextures(kEach, n.data()); }},
        {"framebuffer", [](auto& n) { glGenFramebuffers(kEach, n.data()); },
         [](GLuint name) { glBindFramebuffer(GL_FRAMEBUFFER, name); },
         [](GLuint name) { return glIsFramebuffer(name); },
         [](const auto& n) { glDeleteFramebuffers(kEach, n.data()); }},
        {"renderbuffer", [](auto& n) { glGenRenderbuffers(kEach, n.data()); },
         [](GLuint name) { glBindRenderbuffer(GL_RENDERBUFFER, name); },
         [](GLuint name) { return glIsRenderbuffer(name); },
         [](const auto& n) { glDeleteRenderbuffers(kEach, n.data()); }},
        {"buffer", [](auto& n) { glGenBuffers(kEach, n.data()); },
         [](GLuint name) { glBindBuffer(GL_ARRAY_BUFFER, name); }, [](GLuint name) { return glIsBuffer(name); },
         [](const auto& n) { glDeleteBuffers(kEach, n.data()); }},
        {"vertex array", [](auto& n) { glGenVertexArrays(kEach, n.data()); },
         [](GLuint name) { glBindVertexArray(name); }, [](GLuint name) { return glIsVertexArray(name); },
         [](const auto& n) { glDeleteVertexArrays(kEach, n.data()); }},
        {"program",
         [](auto& n) {
           for (GLuint& name : n) name = glCreateProgram();
         },
         [](GLuint) {}, [](GLuint name) { return glIsProgram(name); },
         [](const auto& n) {
           for (GLuint name : n) glDeleteProgram(name);
         }},
    };
    return kinds;
  }
  std::vector<std::vector<GLuint>> names_;
};

// Every pass the effect has: fields, motion and reveal, studio lighting,
// debris and an offscreen render with its copy, all made in the home context.
void UseEverything(ffglhost::PluginInstance& instance) {
  instance.SetParameterText("Scope", "Person");
  instance.SetParameterText("Motion_Mode", "Motion");
  instance.SetParameterText("Render_Scale", "50%");
  instance.SetParameter("Studio_3D", 0.5f);
  instance.SetParameter("Debris", 1.0f);
}

TEST_F(CarelessHost, CleanUpWithAnotherContextCurrentLeavesThatContextsObjectsAlone) {
  ffglhost::Host away;
  std::optional<Strangers> strangers;
  {
    home_->MakeCurrent();
    ffglhost::PluginInstance instance(*library_, *home_, 64, 48);
    UseEverything(instance);
    for (int frame = 0; frame < 3; ++frame)
      ExpectGoodFrame(instance, kyvitest::PatternImage(64 - 8 * frame, 48), frame / 30.0);

    away.MakeCurrent();
    strangers.emplace();
    ASSERT_TRUE(strangers->Missing().empty());
    ASSERT_TRUE(away.TakeGLErrors().empty());
    const ffglhost::CallReport report = instance.DeinstantiateIn(away);
    EXPECT_TRUE(report.Clean()) << report.Summary();
    std::string missing;
    for (const std::string& object : strangers->Missing()) missing += object + ", ";
    EXPECT_EQ(missing, "") << "deleted in the other context";
    home_->MakeCurrent();  // the host's own framebuffer and texture go in their context
  }
  away.MakeCurrent();
  strangers.reset();

  // The home context is unharmed: a new instance there draws cleanly.
  home_->MakeCurrent();
  ffglhost::PluginInstance again(*library_, *home_, 64, 48);
  UseEverything(again);
  for (int frame = 0; frame < 2; ++frame) ExpectGoodFrame(again, kyvitest::PatternImage(64, 48), frame / 30.0);
}

}  // namespace
