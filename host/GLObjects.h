// Owning handles for the few GL objects the host makes: the kit's owners
// (one idiom for the plugin and the host). Each deletes its object only while
// the context that made it is current (the host's instance objects see to
// it); anywhere else the name is dropped.
#pragma once

#include "ffgl/GLObject.h"
#include "host/HostGL.h"

namespace ffglhost {

using Texture = ffgl::Texture;
using Framebuffer = ffgl::Framebuffer;
using Buffer = ffgl::Buffer;

inline Texture MakeTexture() { return Texture::Generate(); }
inline Framebuffer MakeFramebuffer() { return Framebuffer::Generate(); }
inline Buffer MakeBuffer() { return Buffer::Generate(); }

}  // namespace ffglhost
