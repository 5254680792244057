// One instance of an FFGL effect in a Host's GL context, driven frame by frame
// the way a VJ host drives it: time, beat information and changed parameter
// values before each frame, the host's framebuffer and viewport bound, the
// input uploaded as a texture, PROCESS_OPENGL, the result read back. Every
// GL call of the plugin is checked for GL errors and for GL state it did not
// put back.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/GLStateSnapshot.h"
#include "host/HostFramebuffer.h"
#include "host/Image.h"
#include "host/InputTexture.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ffglhost {

class Host;
class PluginLibrary;
struct ParameterInfo;

struct FrameSettings {
  double time = 0.0;  // host clock, seconds
  float bpm = 120.0f;
  float barPhase = 0.0f;
  // Input texture allocation; 0 = the picture's own size.
  int hardwareWidth = 0;
  int hardwareHeight = 0;
  // What the host framebuffer holds before the plugin draws.
  std::array<float, 4> clearColour = {0.0f, 0.0f, 0.0f, 0.0f};
  // False leaves FrameResult::output empty, for callers that read the host
  // framebuffer themselves (asynchronously); it stays bound after the call.
  bool readBack = true;
};

// What the checks around one plugin call found.
struct CallReport {
  std::vector<std::string> glErrors;
  std::vector<std::string> stateChanges;  // "program: 0 -> 7"
  bool Clean() const { return glErrors.empty() && stateChanges.empty(); }
  std::string Summary() const;  // one line per finding
};

struct FrameResult {
  FFResult result = FF_FAIL;
  Image output;  // the host framebuffer after the call, premultiplied, bottom row first
  CallReport report;
  bool Succeeded() const { return result == FF_SUCCESS; }
};

class PluginInstance {
 public:
  // INSTANTIATE_GL with a width x height viewport in the host's context,
  // drawing into a framebuffer of `depth` (16 bits a channel where deeper
  // footage must come through). Throws HostError when the plugin refuses;
  // the message carries whatever the plugin printed meanwhile (its shader
  // log).
  PluginInstance(const PluginLibrary& library, Host& host, int width, int height, SampleDepth depth = SampleDepth::k8);
  ~PluginInstance();  // DEINSTANTIATE_GL with the context current, unless done already
  // DEINSTANTIATE_GL now, with its GL errors and GL state left changed (a
  // refusal shows as an error). The instance can draw no more afterwards.
  CallReport Deinstantiate();
  // The same with another Host's context current instead, as a careless host
  // might: the report is that context's (its errors and state changes), and
  // that context stays current afterwards.
  CallReport DeinstantiateIn(Host& other);
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  void* Id() const { return id_; }
  int Width() const { return framebuffer_->Width(); }
  int Height() const { return framebuffer_->Height(); }
  // What the plugin printed on standard output while it was instantiated
  // (passed on to standard output as well).
  const std::string& InstantiationLog() const { return instantiationLog_; }
  const CallReport& InstantiationReport() const { return instantiationReport_; }

  // Values are kept and sent before the next frame, each only when changed.
  // Throws HostError for an unknown name or a value that is not finite.
  void SetParameter(std::string_view name, float value);
  void SetParameter(FFUInt32 index, float value);
  // Text as a user types it: a number, an option label, true/false; checked
  // against the range (see ParseParameterValue).
  void SetParameterText(std::string_view name, std::string_view text);
  // The plugin's own answer (GET_PARAMETER), after sending pending changes.
  float ParameterValue(std::string_view name);
  // GET_PARAMETER_DISPLAY.
  std::string ParameterDisplay(std::string_view name);
  // Every parameter's value as it goes with the next frame, in table order.
  const std::vector<float>& Values() const { return wanted_; }
  // SET_SAMPLERATE: the rate of the sound the host plays, sent at once.
  // False when the plugin refuses it (plugins need not care for sound).
  bool SetSampleRate(FFUInt32 rate);

  // One frame with `input` as the only input texture. The report covers the
  // time, beat and parameter calls before the frame as well. A clean frame
  // without read-back allocates nothing once the first frame is done (the
  // input texture is reused while its size stays).
  FrameResult Process(const Image& input, const FrameSettings& settings = {});
  // One frame with texture records of the caller's making (may be empty or
  // deliberately wrong, to see how the plugin copes).
  FrameResult ProcessTextures(std::vector<FFGLTextureStruct> inputs, const FrameSettings& settings = {});
  // One frame with one texture of the caller's (a live host uploads a
  // picture once and draws it for as many frames as it shows). A clean
  // frame without read-back allocates nothing.
  FrameResult ProcessTexture(FFGLTextureStruct input, const FrameSettings& settings = {});
  // RESIZE; the host framebuffer follows. Throws HostError when refused.
  void Resize(int width, int height);

  GLuint InputTextureName() const { return input_.Name(); }
  GLuint FramebufferName() const { return framebuffer_->Name(); }

 private:
  const ParameterInfo& Find(std::string_view name) const;
  void SendChangedParameters();
  void SendClock(const FrameSettings& settings);
  void PrepareHostState(const FrameSettings& settings);
  FrameResult Draw(FFGLTextureStruct* inputs, std::size_t count, const FrameSettings& settings);

  const PluginLibrary& library_;
  Host& host_;
  void* id_ = nullptr;
  std::unique_ptr<HostFramebuffer> framebuffer_;
  InputTexture input_;
  GLStateSnapshot before_, after_;              // reused around every call
  std::vector<FFGLTextureStruct*> pointers_;  // the frame's input records
  std::vector<float> wanted_;
  std::vector<float> sent_;
  std::string instantiationLog_;
  CallReport instantiationReport_;
};

}  // namespace ffglhost
