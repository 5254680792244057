/*
 * Makes and clears both ping-pong members, all or nothing.
 */
#include "fx/gpu/PingPong.h"

namespace fx {

bool PingPongPair::Make(GLuint width, GLuint height, GLenum internalFormat) {
  Release();
  for (RenderTarget& member : members_) {
    if (!member.Create(width, height, internalFormat)) {
      // This also frees the first member when the second one fails.
      Release();
      return false;
    }
    member.Clear();
  }
  return true;
}

void PingPongPair::Release() {
  members_[0].Release();
  members_[1].Release();
}

}  // namespace fx
