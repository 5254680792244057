// The pool on real contexts: sharing, reference counts, moves between sizes,
// one entry per context, and that GL objects die with their last user but
// never in a context that does not own them.
#include "fx/gpu/TargetPool.h"

#include "host/GLContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

using fx::PoolHandle;
using fx::PooledTargets;

// glGetError hands back one recorded error per call, so it is read until it reports none; the cap
// of 32 reads keeps the loop finite.
void DrainGLErrors() {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Marks a target's contents, or reads the mark back: a target that was
// silently deleted and made again does not keep it.
void Mark(const fx::RenderTarget& target) {
  // The mark is the whole colour buffer cleared to opaque green. The clear colour is then put back
  // to GL's default of transparent black, so later clears are unaffected.
  fx::ScopedFramebufferBinding binding(target.Framebuffer());
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// A clear to 1.0 on an RGBA8 target stores exactly 255, so the bottom-left pixel is compared
// exactly.
bool HasMark(const fx::RenderTarget& target) {
  fx::ScopedFramebufferBinding binding(target.Framebuffer());
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0 && pixel[3] == 255;
}

// Both names must still name live objects in the current context for a target to count as
// surviving.
bool ObjectsExist(GLuint framebuffer, GLuint texture) {
  return glIsFramebuffer(framebuffer) == GL_TRUE && glIsTexture(texture) == GL_TRUE;
}

class TargetPoolTest : public testing::Test {
 protected:
  // glewExperimental is set before glewInit so that GLEW loads every entry point. Errors left
  // behind by initialisation are drained, or the first TearDown would report them.
  static void SetUpTestSuite() {
    context_ = std::make_unique<ffglhost::GLContext>();
    glewExperimental = GL_TRUE;
    (void)glewInit();
    DrainGLErrors();
  }
  static void TearDownTestSuite() { context_.reset(); }

  // The pool is process-wide, and earlier tests may leave another context current or none, so each
  // test starts on the shared context with an empty pool.
  void SetUp() override {
    context_->MakeCurrent();
    ASSERT_TRUE(PooledTargets().empty()) << "an earlier test left entries behind";
  }
  // Making the shared context current again means glGetError reports on the context the test used.
  void TearDown() override {
    context_->MakeCurrent();
    EXPECT_TRUE(PooledTargets().empty()) << "the test left entries behind";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  static std::unique_ptr<ffglhost::GLContext> context_;
};

std::unique_ptr<ffglhost::GLContext> TargetPoolTest::context_;

// Two acquires of the same size in one context must return one entry with a count of 2, recording
// the context, an RGBA8 format and a 64 x 32 target.
TEST_F(TargetPoolTest, UsersInOneContextShareOneEntryUntilTheLastLeaves) {
  PoolHandle first = nullptr, second = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(first, 64, 32));
  ASSERT_TRUE(fx::AcquirePooledTarget(second, 64, 32));
  ASSERT_EQ(first, second);
  ASSERT_EQ(PooledTargets().size(), 1u);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(first->context, context_->Handle());
  EXPECT_EQ(first->format, static_cast<GLenum>(GL_RGBA8));
  EXPECT_EQ(first->target.Width(), 64u);
  EXPECT_EQ(first->target.Height(), 32u);
  EXPECT_EQ(first->target.InternalFormat(), static_cast<GLenum>(GL_RGBA8));
  const GLuint framebuffer = first->target.Framebuffer();
  const GLuint texture = first->target.Texture();

  PoolHandle none = nullptr;
  fx::ReleasePooledTarget(none);  // an empty handle is no user
  EXPECT_EQ(second->references, 2);

  // A release empties the handle and lowers the count, but the GL objects stay while a user
  // remains.
  fx::ReleasePooledTarget(first);
  EXPECT_EQ(first, nullptr);
  ASSERT_EQ(PooledTargets().size(), 1u);
  EXPECT_EQ(second->references, 1);
  EXPECT_TRUE(ObjectsExist(framebuffer, texture));

  // The last release removes the entry and deletes its framebuffer and texture, as they belong to
  // the current context.
  fx::ReleasePooledTarget(second);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(PooledTargets().empty());
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));
}

// A handle already on an entry of the asked size keeps it, is not counted again, and the target is
// not remade, which the surviving mark shows.
TEST_F(TargetPoolTest, AcquiringTheSameSizeAgainChangesNothing) {
  PoolHandle first = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(first, 48, 48));
  const PoolHandle entry = first;
  Mark(entry->target);
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(fx::AcquirePooledTarget(first, 48, 48));
  EXPECT_EQ(first, entry);
  EXPECT_EQ(entry->references, 1);
  EXPECT_TRUE(HasMark(entry->target)) << "the target was made again";

  PoolHandle second = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(second, 48, 48));
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(fx::AcquirePooledTarget(first, 48, 48));
    ASSERT_TRUE(fx::AcquirePooledTarget(second, 48, 48));
  }
  EXPECT_EQ(second, entry);
  EXPECT_EQ(entry->references, 2);  // a user is counted once, however often it asks
  EXPECT_EQ(PooledTargets().size(), 1u);
  EXPECT_TRUE(HasMark(entry->target));
  fx::ReleasePooledTarget(first);
  fx::ReleasePooledTarget(second);
}

// A size change moves only the asking handle. The old entry lives on while the second user holds
// it and goes, with its GL objects, once that user also moves.
TEST_F(TargetPoolTest, SizeChangeMovesAHandleAndFreesTheOldEntryWithItsLastUser) {
  PoolHandle first = nullptr, second = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(first, 64, 32));
  ASSERT_TRUE(fx::AcquirePooledTarget(second, 64, 32));
  const PoolHandle old = first;
  const GLuint framebuffer = old->target.Framebuffer();
  const GLuint texture = old->target.Texture();

  ASSERT_TRUE(fx::AcquirePooledTarget(first, 32, 32));
  ASSERT_NE(first, old);
  EXPECT_EQ(first->width, 32);
  EXPECT_EQ(first->target.Width(), 32u);
  EXPECT_EQ(old->references, 1);  // still held by the second user
  EXPECT_EQ(PooledTargets().size(), 2u);
  EXPECT_TRUE(ObjectsExist(framebuffer, texture));

  ASSERT_TRUE(fx::AcquirePooledTarget(second, 32, 32));
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->references, 2);
  ASSERT_EQ(PooledTargets().size(), 1u);
  EXPECT_EQ(PooledTargets().front(), first);
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));

  fx::ReleasePooledTarget(first);
  fx::ReleasePooledTarget(second);
}

// Each refusal starts from a held 16 x 16 entry, to show that a refused acquire still releases
// what the handle held and calls nothing that raises a GL error.
TEST_F(TargetPoolTest, RefusalsLeaveTheHandleEmptyAndTheContextClean) {
  struct Size {
    int width, height;
  };
  const Size refused[] = {{0, 32}, {32, 0},       {-1, 32},       {32, -5},
                          {100000, 32}, {32, 1 << 30}, {INT_MAX, INT_MAX}, {INT_MIN, 8}};
  for (const Size& size : refused) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    PoolHandle handle = nullptr;
    ASSERT_TRUE(fx::AcquirePooledTarget(handle, 16, 16));
    const GLuint framebuffer = handle->target.Framebuffer();
    const GLuint texture = handle->target.Texture();
    EXPECT_FALSE(fx::AcquirePooledTarget(handle, size.width, size.height));
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(PooledTargets().empty());  // the old entry went with its only user
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// With no context current there is nothing to own an entry, so the acquire fails and the pool
// stays empty.
TEST_F(TargetPoolTest, WithoutACurrentContextNothingIsMade) {
  ffglhost::GLContext::ReleaseCurrent();
  PoolHandle handle = nullptr;
  EXPECT_FALSE(fx::AcquirePooledTarget(handle, 16, 16));
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(PooledTargets().empty());
}

class TwoContextPoolTest : public TargetPoolTest {
 protected:
  // Creating the second context makes it current, so the shared one is made current again before
  // the test body runs.
  void SetUp() override {
    TargetPoolTest::SetUp();
    other_ = std::make_unique<ffglhost::GLContext>();  // current from here on
    context_->MakeCurrent();
  }
  // The second context is destroyed first, which frees its own objects, and then the base checks
  // the pool on the shared context.
  void TearDown() override {
    other_.reset();
    TargetPoolTest::TearDown();
  }
  std::unique_ptr<ffglhost::GLContext> other_;
};

// Entries are kept apart by context even at the same size, so each context's entry gets a count of
// 1.
TEST_F(TwoContextPoolTest, EachContextGetsItsOwnEntry) {
  PoolHandle here = nullptr, there = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(here, 40, 30));
  other_->MakeCurrent();
  ASSERT_TRUE(fx::AcquirePooledTarget(there, 40, 30));
  ASSERT_NE(here, there);
  ASSERT_EQ(PooledTargets().size(), 2u);
  EXPECT_EQ(here->context, context_->Handle());
  EXPECT_EQ(there->context, other_->Handle());
  EXPECT_EQ(here->references, 1);
  EXPECT_EQ(there->references, 1);

  const GLuint framebuffer = there->target.Framebuffer();
  const GLuint texture = there->target.Texture();
  fx::ReleasePooledTarget(there);  // in its own context: its objects are deleted
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));
  context_->MakeCurrent();
  fx::ReleasePooledTarget(here);
}

// The same numbers can name different objects in two contexts. Releasing an
// entry while another context is current must not delete that context's
// objects; the owner's objects are left alone too (a deliberate leak).
TEST_F(TwoContextPoolTest, ReleaseInAForeignContextDeletesNothingThere) {
  // Here the entry's numbers are also made to name objects of the second context, which the
  // release must leave alone.
  PoolHandle handle = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(handle, 24, 24));
  const GLuint framebuffer = handle->target.Framebuffer();
  const GLuint texture = handle->target.Texture();

  other_->MakeCurrent();
  std::vector<GLuint> framebuffers, textures;  // the other context's own objects
  // Names are handed out rising, so generating and binding (which brings each object into being)
  // until the entry's numbers come up gives the clash; 4096 bounds the search.
  for (int i = 0; i < 4096 && (framebuffers.empty() || framebuffers.back() < framebuffer); ++i) {
    framebuffers.push_back(0);
    glGenFramebuffers(1, &framebuffers.back());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers.back());
  }
  for (int i = 0; i < 4096 && (textures.empty() || textures.back() < texture); ++i) {
    textures.push_back(0);
    glGenTextures(1, &textures.back());
    glBindTexture(GL_TEXTURE_2D, textures.back());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // This checks the second context's objects under those numbers, since it is current.
  ASSERT_TRUE(ObjectsExist(framebuffer, texture)) << "no name clash to test with";

  // Released from the second context, the entry leaves the pool and its handle is emptied, yet no
  // object is deleted in either context.
  fx::ReleasePooledTarget(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(PooledTargets().empty());
  EXPECT_TRUE(ObjectsExist(framebuffer, texture));

  context_->MakeCurrent();
  EXPECT_TRUE(ObjectsExist(framebuffer, texture));
  // The objects the release left behind are deleted here, in the context that made them.
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

// A handle carried into another context moves to that context's entry; the
// entry it leaves is freed without touching the objects of the new context.
TEST_F(TwoContextPoolTest, AHandleMovesWithItsUserToAnotherContext) {
  PoolHandle handle = nullptr;
  ASSERT_TRUE(fx::AcquirePooledTarget(handle, 20, 20));
  const PoolHandle old = handle;
  const GLuint framebuffer = old->target.Framebuffer();
  const GLuint texture = old->target.Texture();

  other_->MakeCurrent();
  // Acquiring in the second context moves the handle there. The only entry left belongs to the
  // second context, and the first context's objects are not deleted, since they are not current.
  ASSERT_TRUE(fx::AcquirePooledTarget(handle, 20, 20));
  ASSERT_EQ(PooledTargets().size(), 1u);
  EXPECT_EQ(handle->context, other_->Handle());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  fx::ReleasePooledTarget(handle);

  context_->MakeCurrent();
  // The test removes the left-behind objects itself, in their own context.
  EXPECT_TRUE(ObjectsExist(framebuffer, texture));  // left, not deleted from elsewhere
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

}  // namespace
