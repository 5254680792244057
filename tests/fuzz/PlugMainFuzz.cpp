// A libFuzzer harness on plugMain. The fuzz input is read as a sequence of
// host calls on one headless GL context: any function code, parameter indices
// and values as raw bits (NaN, infinities, huge numbers), odd viewports and
// texture records, missing pointers, and instances that are live, already
// deinstantiated or never existed. A crash or a sanitizer report is a
// finding; the answers themselves are checked by the directed tests. At exit
// it prints how many calls and frames it made.
#include "ffgl/Exports.h"
#include "ffgl/FFGLTypes.h"
#include "ffgl/GL.h"
#include "host/GLContext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Reads the input front to back; zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& options) {
    return options[Byte() % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct World {
  std::unique_ptr<ffglhost::GLContext> context;
  std::array<GLuint, 3> textures{};  // 16 x 16, 7 x 33 and 1 x 1 RGBA8
  GLuint framebuffer = 0;            // the host's, 64 x 64
  GLuint colour = 0;
};
World* world = nullptr;

std::vector<void*> live;  // instances of the current input
std::vector<void*> gone;  // the current input's deinstantiated ones, kept as stale handles
void* unseen = nullptr;   // made at start, kept to the end, never given to an input
int notAnInstance = 0;    // an address no instance ever had
unsigned long long calls = 0, frames = 0;

FFMixed Call(FFUInt32 code, FFMixed input, void* instance) {
  ++calls;
  return plugMain(code, input, instance);
}
FFMixed Pointer(const void* p) {
  FFMixed m{};
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed Uint(FFUInt32 v) {
  FFMixed m{};
  m.UIntValue = v;
  return m;
}

float Value(Bytes& in) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  static constexpr std::array<float, 12> special = {
      0.0f, 1.0f, 0.5f, -1.0f, 215.0f, 1e30f, -1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::denorm_min(), 11.6f};
  if (in.Byte() % 2) return in.Pick(special);
  const std::uint32_t bits = in.Word();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void* Instance(Bytes& in) {
  const std::uint8_t b = in.Byte();
  switch (b % 8) {
    case 0: return nullptr;
    case 1: return gone.empty() ? nullptr : gone[b / 8 % gone.size()];
    case 2: return &notAnInstance;
    default: return live.empty() ? nullptr : live[b / 8 % live.size()];
  }
}

// Layer sizes, odd ones included; none taller than twice its width, since
// taller layers cost seconds per frame on the software renderer.
FFGLViewportStruct Viewport(Bytes& in) {
  static constexpr std::array<std::array<FFUInt32, 2>, 10> sizes = {
      {{0, 0}, {1, 1}, {3, 2}, {17, 9}, {64, 36}, {100, 100}, {128, 72}, {255, 3}, {0, 64}, {64, 0}}};
  const auto& size = in.Pick(sizes);
  return {in.Byte() % 3u, in.Byte() % 3u, size[0], size[1]};
}

// Mostly a record a host could send, so that frames get drawn; now and then
// one with any count, sizes, names and missing pointers.
void Frame(Bytes& in) {
  static constexpr std::array<FFUInt32, 6> sides = {0, 1, 7, 16, 33, 64};
  const bool odd = in.Byte() % 4 == 0;
  FFGLTextureStruct texture{in.Pick(sides), in.Pick(sides), 0, 0, 0};
  if (!odd) texture.Width += 1, texture.Height += 1;
  texture.HardwareWidth = texture.Width + in.Byte() % 3 * (in.Byte() % 40);
  texture.HardwareHeight = texture.Height + in.Byte() % 3 * (in.Byte() % 40);
  const std::uint8_t handle = in.Byte() % (odd ? 5 : 3);
  texture.Handle = handle < 3 ? world->textures[handle] : handle == 3 ? 0 : 9999;  // 9999: never made
  FFGLTextureStruct* inputs[2] = {&texture, odd && in.Byte() % 2 ? nullptr : &texture};
  ProcessOpenGLStruct frame{odd ? in.Byte() % 3u : 1u, odd && in.Byte() % 4 == 0 ? nullptr : inputs,
                            world->framebuffer};
  glBindFramebuffer(GL_FRAMEBUFFER, world->framebuffer);
  glViewport(0, 0, 1 + in.Byte() % 64, 1 + in.Byte() % 64);
  const bool nullRecord = odd && in.Byte() % 4 == 0;
  void* instance = odd || live.empty() ? Instance(in) : live[in.Byte() % live.size()];
  if (Call(ffcode::PROCESS_OPENGL, Pointer(nullRecord ? nullptr : &frame), instance).UIntValue == FF_SUCCESS)
    ++frames;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Parameters(Bytes& in) {
  static constexpr std::array<FFUInt32, 8> queries = {
      ffcode::GET_PARAMETER,      ffcode::GET_PARAMETER_DISPLAY, ffcode::GET_PARAMETER_NAME,
      ffcode::GET_PARAMETER_DEFAULT, ffcode::GET_PARAMETER_TYPE, ffcode::GET_NUM_PARAMETER_ELEMENTS,
      ffcode::GET_PARAMETER_VISIBILITY, ffcode::GET_PARAMETER_USAGE};
  const FFUInt32 index = in.Byte() % 4 ? in.Byte() % 26u : in.Word();
  switch (in.Byte() % 5) {
    case 0: {
      SetParameterStruct set{index, {}};
      const float v = Value(in);
      std::memcpy(&set.NewParameterValue.UIntValue, &v, sizeof v);
      Call(ffcode::SET_PARAMETER, Pointer(in.Byte() % 16 ? &set : nullptr), Instance(in));
      break;
    }
    case 1: {
      GetRangeStruct range{index, 0, 0};
      Call(ffcode::GET_RANGE, Pointer(in.Byte() % 16 ? &range : nullptr), nullptr);
      break;
    }
    case 2: {
      char text[17] = {};
      GetStringStruct request{index, in.Byte() % 16 ? text : nullptr, in.Byte() % 17u};
      Call(in.Byte() % 2 ? ffcode::GET_PARAM_DISPLAY_NAME : ffcode::GET_PARAM_GROUP, Pointer(&request),
           Instance(in));
      break;
    }
    case 3: {
      SetParameterElementValueStruct element{index, in.Byte() % 14u, {}};
      const float v = Value(in);
      std::memcpy(&element.NewParameterValue.UIntValue, &v, sizeof v);
      static constexpr std::array<FFUInt32, 3> codes = {ffcode::GET_PARAMETER_ELEMENT_NAME,
                                                        ffcode::GET_PARAMETER_ELEMENT_VALUE,
                                                        ffcode::SET_PARAMETER_ELEMENT_VALUE};
      Call(in.Pick(codes), Pointer(in.Byte() % 16 ? &element : nullptr), Instance(in));
      break;
    }
    default: Call(in.Pick(queries), Uint(index), Instance(in)); break;
  }
}

void Clock(Bytes& in) {
  static constexpr std::array<double, 6> times = {0.0, 1.5, -3.0, 1e300, std::numeric_limits<double>::infinity(),
                                                   std::numeric_limits<double>::quiet_NaN()};
  if (in.Byte() % 2) {
    const double seconds = in.Pick(times) + in.Byte() / 30.0;
    Call(ffcode::SET_TIME, Pointer(in.Byte() % 16 ? &seconds : nullptr), Instance(in));
  } else {
    const SetBeatinfoStruct beat{Value(in), Value(in)};
    Call(ffcode::SET_BEATINFO, Pointer(in.Byte() % 16 ? &beat : nullptr), Instance(in));
  }
}

// Codes whose input is a number, and the remaining ones whose input is a
// record (given here as a real record or as null). Any other code, picked at
// random now and then, gets a null input: a host that passes a number where
// a record's address belongs cannot be defended against.
void Other(Bytes& in) {
  static constexpr std::array<FFUInt32, 10> numeric = {
      ffcode::GET_INFO,         ffcode::GET_EXTENDED_INFO, ffcode::GET_PLUGIN_CAPS, ffcode::GET_PLUGIN_SHORT_NAME,
      ffcode::GET_INPUT_STATUS, ffcode::ENABLE_PLUGIN_CAP, ffcode::CONNECT,         ffcode::DISCONNECT,
      ffcode::SET_SAMPLERATE,   ffcode::GET_NUM_PARAMETERS};
  switch (in.Byte() % 4) {
    case 0: {
      GetThumbnailStruct thumbnail{in.Byte() % 9u, in.Byte() % 9u, nullptr};
      SetHostinfoStruct host{in.Byte() % 2 ? "Fuzz Host" : nullptr, nullptr};
      GetParameterEventsStruct events{0, nullptr};
      static constexpr std::array<FFUInt32, 3> codes = {ffcode::GET_THUMBNAIL, ffcode::SET_HOSTINFO,
                                                        ffcode::GET_PARAMETER_EVENTS};
      const FFUInt32 code = in.Pick(codes);
      const void* record = code == ffcode::GET_THUMBNAIL ? static_cast<const void*>(&thumbnail)
                           : code == ffcode::SET_HOSTINFO ? static_cast<const void*>(&host)
                                                          : static_cast<const void*>(&events);
      Call(code, Pointer(in.Byte() % 8 ? record : nullptr), Instance(in));
      break;
    }
    case 1: Call(in.Word(), Pointer(nullptr), Instance(in)); break;
    default: Call(in.Pick(numeric), Uint(in.Byte() % 4 ? in.Byte() % 20u : in.Word()), Instance(in)); break;
  }
}

void Instantiate(Bytes& in) {
  const FFGLViewportStruct viewport = Viewport(in);
  const FFMixed made = Call(ffcode::INSTANTIATE_GL, Pointer(in.Byte() % 16 ? &viewport : nullptr), nullptr);
  if (made.UIntValue != FF_FAIL && made.PointerValue) live.push_back(made.PointerValue);
}

void Deinstantiate(void* instance) {
  Call(ffcode::DEINSTANTIATE_GL, Uint(0), instance);
  for (auto it = live.begin(); it != live.end(); ++it)
    if (*it == instance) {
      live.erase(it);
      if (gone.size() < 64) gone.push_back(instance);
      break;
    }
}

// At exit: the unseen instance goes (its context is still current), and the
// counts are printed.
void Finish() {
  if (unseen) plugMain(ffcode::DEINSTANTIATE_GL, Uint(0), unseen);
  std::printf("plugMain calls: %llu, frames: %llu\n", calls, frames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
  world = new World();
  world->context = std::make_unique<ffglhost::GLContext>();
  // Some input textures and a host framebuffer, through the entry points
  // the plugin loads itself on its first instantiation.
  // An instance that no input ever sees keeps the compiled programs in the
  // library's cache, so that the fresh instance each input starts with costs
  // little; it changes what no call does.
  plugMain(ffcode::INITIALISE_V2, Uint(0), nullptr);
  const FFGLViewportStruct viewport{0, 0, 64, 36};
  unseen = plugMain(ffcode::INSTANTIATE_GL, Pointer(&viewport), nullptr).PointerValue;
  const std::array<std::array<int, 2>, 3> sizes = {{{16, 16}, {7, 33}, {1, 1}}};
  glGenTextures(3, world->textures.data());
  std::vector<std::uint8_t> pixels(16 * 33 * 4, 200);
  for (std::size_t i = 0; i < 3; ++i) {
    glBindTexture(GL_TEXTURE_2D, world->textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sizes[i][0], sizes[i][1], 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenTextures(1, &world->colour);
  glBindTexture(GL_TEXTURE_2D, world->colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &world->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, world->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, world->colour, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::atexit(Finish);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // Every input starts from the same state, so that a crash it finds
  // reproduces when that input is run on its own: the library initialised,
  // one fresh instance of an ordinary layer, no stale handles. Only the GL
  // context with its textures, the unseen instance made at start and the
  // library's process-wide caches (the GL loader, compiled programs)
  // outlive an input.
  gone.clear();
  Call(ffcode::INITIALISE_V2, Uint(0), nullptr);
  const FFGLViewportStruct layer{0, 0, 128, 16};  // a wide layer: a small field grid, cheap frames
  const FFMixed made = Call(ffcode::INSTANTIATE_GL, Pointer(&layer), nullptr);
  if (made.UIntValue != FF_FAIL && made.PointerValue) live.push_back(made.PointerValue);
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    switch (in.Byte() % 12) {
      case 0: Call(ffcode::INITIALISE_V2, Uint(0), nullptr); break;
      case 1:
        if (in.Byte() % 4 == 0) Call(ffcode::DEINITIALISE, Uint(0), nullptr);
        break;
      // Making and deleting instances costs as much as many frames: rarer.
      case 2:
        if (in.Byte() % 4 == 0 && live.size() < 4) Instantiate(in);
        break;
      case 3:
        if (in.Byte() % 4 == 0) Deinstantiate(Instance(in));
        break;
      case 4:
      case 5:
      case 6: Frame(in); break;
      case 7:
      case 8: Parameters(in); break;
      case 9: Clock(in); break;
      case 10: {
        const FFGLViewportStruct viewport = Viewport(in);
        Call(ffcode::RESIZE, Pointer(in.Byte() % 16 ? &viewport : nullptr), Instance(in));
        break;
      }
      default: Other(in); break;
    }
  }
  while (!live.empty()) Deinstantiate(live.back());
  Call(ffcode::DEINITIALISE, Uint(0), nullptr);
  return 0;
}
