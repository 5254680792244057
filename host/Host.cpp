#include "host/Host.h"

#include "host/HostGL.h"

#include <exception>

namespace ffglhost {

Host::Host() { Prepare(); }

void Host::Prepare() {
  LoadHostGL();
  log_.Install();
}

Host::~Host() {
  // The callback points at log_, which dies with us; the context may outlive
  // nothing else, but a stray message must never reach a dead object.
  if (!log_.UsesCallback()) return;
  try {
    context_.MakeCurrent();
    glDebugMessageCallback(nullptr, nullptr);
  } catch (const std::exception&) {
    // The context is going away with us either way.
  }
}

}  // namespace ffglhost
