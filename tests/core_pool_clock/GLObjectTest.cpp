// GL object owners on real contexts: an object dies with its owner only in
// the context that made it; anywhere else the name is dropped and the
// object, which that number may not even name there, is left alone.
#include "ffgl/GLObject.h"

#include "host/GLContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class GLObjectTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<ffglhost::GLContext>();
    away_ = std::make_unique<ffglhost::GLContext>();
    home_->MakeCurrent();
    glewExperimental = GL_TRUE;
    (void)glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  static void TearDownTestSuite() {
    away_.reset();
    home_.reset();
  }
  void SetUp() override { home_->MakeCurrent(); }

  static std::unique_ptr<ffglhost::GLContext> home_;
  static std::unique_ptr<ffglhost::GLContext> away_;
};
std::unique_ptr<ffglhost::GLContext> GLObjectTest::home_;
std::unique_ptr<ffglhost::GLContext> GLObjectTest::away_;

// A texture exists once it has been bound; a bare generated name does not.
GLuint BoundOnce(const ffgl::Texture& texture) {
  glBindTexture(GL_TEXTURE_2D, texture.Name());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture.Name();
}

TEST_F(GLObjectTest, GoesAwayWithItsOwnerInItsOwnContext) {
  GLuint name = 0;
  {
    const ffgl::Texture texture = ffgl::Texture::Generate();
    name = BoundOnce(texture);
    ASSERT_EQ(glIsTexture(name), GL_TRUE);
  }
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(GLObjectTest, ReleasedInAnotherContextTheNameIsDroppedAndBothObjectsSurvive) {
  ffgl::Texture mine = ffgl::Texture::Generate();
  const GLuint name = BoundOnce(mine);
  away_->MakeCurrent();
  // A different texture under the very same number: names are handed out in
  // rising order, so generating until the number comes up makes one.
  std::vector<ffgl::Texture> theirs;
  while (theirs.size() < 1000 && (theirs.empty() || theirs.back().Name() < name)) {
    theirs.push_back(ffgl::Texture::Generate());
    BoundOnce(theirs.back());
  }
  ASSERT_EQ(theirs.back().Name(), name) << "the other context never handed out the same number";
  ASSERT_EQ(glIsTexture(name), GL_TRUE);
  mine.Release();
  EXPECT_EQ(mine.Name(), 0u);
  EXPECT_EQ(glIsTexture(name), GL_TRUE) << "an object of this context was deleted";
  home_->MakeCurrent();
  EXPECT_EQ(glIsTexture(name), GL_TRUE) << "dropped, not deleted";
  glDeleteTextures(1, &name);
  away_->MakeCurrent();  // theirs goes with its own context current
}

TEST_F(GLObjectTest, AMovedOwnerHandsOverTheObjectAndTheEmptyOneDeletesNothing) {
  ffgl::Texture first = ffgl::Texture::Generate();
  const GLuint name = BoundOnce(first);
  ffgl::Texture second = std::move(first);
  EXPECT_EQ(first.Name(), 0u);  // NOLINT: checking the moved-from state is the point
  first.Release();
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  EXPECT_EQ(second.Name(), name);
  second = ffgl::Texture();
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(GLObjectTest, AnEmptyOwnerNeedsNoContext) {
  ffglhost::GLContext::ReleaseCurrent();
  ffgl::Framebuffer empty;
  empty.Release();
  EXPECT_FALSE(empty);
}

}  // namespace
