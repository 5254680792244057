/*
 * Wraps one instance of a loaded FFGL plugin: it creates the instance in the host's GL context
 * with a framebuffer of its own, tracks parameter values and runs frames through it. Setters only
 * record values in wanted_; SendChangedParameters sends those whose bits differ from sent_ just
 * before a query or a frame, so repeated sets cost one plugin call. Most plugin calls run inside
 * Checked, which snapshots GL state around them and gathers GL errors into a CallReport. Draw
 * sends clock and parameters, resets the host state, calls PROCESS_OPENGL and can read the
 * framebuffer back.
 */
#include "host/PluginInstance.h"

#include "host/GLStateSnapshot.h"
#include "host/Host.h"
#include "host/HostError.h"
#include "host/HostGL.h"
#include "host/ParameterInfo.h"
#include "host/PluginLibrary.h"
#include "host/OutputCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <sstream>
#include <utility>

namespace ffglhost {
namespace {

FFMixed FloatBits(float value) {
  FFMixed mixed;
  mixed.PointerValue = nullptr;
  std::memcpy(&mixed.UIntValue, &value, sizeof value);
  return mixed;
}

float BitsToFloat(FFUInt32 bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Compares bits, not values: -0 and 0 differ, so any change of bits is sent, and an unchanged
// value is never resent.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs one plugin call between two state snapshots and collects the GL
// errors it raised. Errors pending before the call are the host's own and are
// reported as such. The snapshots are the caller's, reused call after call,
// so a clean call allocates nothing.
template <class Call>
CallReport Checked(Host& host, GLStateSnapshot& before, GLStateSnapshot& after, Call&& call) {
  CallReport report;
  for (std::string& error : host.TakeGLErrors()) report.glErrors.push_back("before the plugin's call: " + error);
  before.Recapture();
  call();
  after.Recapture();
  before.AppendDifferences(after, report.stateChanges);
  for (std::string& error : host.TakeGLErrors()) report.glErrors.push_back(std::move(error));
  return report;
}

// Only trailing newlines, carriage returns and spaces go; leading text and tabs stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

void Replay(const std::string& text, int fd) {
  for (std::size_t done = 0; done < text.size();) {
    // At most 1 MiB a call: Windows' write takes an unsigned int count.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size() - done, std::size_t{1} << 20));
    const auto n = write(fd, text.data() + done, chunk);
    // Stops quietly on a failed or zero-byte write; the text is only a copy of what the plugin
    // already printed.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string CallReport::Summary() const {
  std::string text;
  for (const std::string& error : glErrors) text += error + "\n";
  for (const std::string& change : stateChanges) text += "GL state not restored: " + change + "\n";
  return text;
}

PluginInstance::PluginInstance(const PluginLibrary& library, Host& host, int width, int height, SampleDepth depth)
    : library_(library), host_(host) {
  host_.MakeCurrent();
  framebuffer_ = std::make_unique<HostFramebuffer>(width, height, depth);
  // wanted_ and sent_ both start at the defaults the plugin reported, one entry per parameter
  // index, so nothing is sent until a value changes.
  for (const ParameterInfo& p : library_.Parameters()) wanted_.push_back(p.defaultValue);
  sent_ = wanted_;

  // The plugin is instantiated under the same reset state a frame gets, with default frame
  // settings.
  PrepareHostState(FrameSettings{});
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  FFMixed answer{};
  // Both streams are captured while the plugin instantiates, so a failure can quote its log in the
  // error.
  OutputCapture out(STDOUT_FILENO), err(STDERR_FILENO);
  instantiationReport_ = Checked(host_, before_, after_, [&] { answer = library_.CallWith(ffcode::INSTANTIATE_GL, &viewport); });
  instantiationLog_ = out.Finish();
  const std::string errorLog = err.Finish();
  // Plugins print their shader log to standard output, some to standard
  // error as well; the first that has text is the log.
  const std::string log = Trimmed(instantiationLog_.empty() ? errorLog : instantiationLog_);
  // Either FF_FAIL or a null instance pointer counts as failure; the constructor throws and no
  // instance exists.
  if (answer.UIntValue == FF_FAIL || answer.PointerValue == nullptr) {
    std::string message = library_.Path() + ": the plugin failed to instantiate";
    if (!log.empty()) message += ": " + log;
    throw HostError(message);
  }
  // Nothing is swallowed when all went well.
  Replay(instantiationLog_, STDOUT_FILENO);
  Replay(errorLog, STDERR_FILENO);
  id_ = answer.PointerValue;
  const SetHostinfoStruct hostInfo{"ffglhost", "1.0"};
  // SET_HOSTINFO's result is ignored; its GL errors and state changes join the instantiation
  // report under a prefix.
  CallReport hostInfoReport = Checked(host_, before_, after_, [&] { library_.CallWith(ffcode::SET_HOSTINFO, &hostInfo, id_); });
  for (std::string& error : hostInfoReport.glErrors) instantiationReport_.glErrors.push_back("SET_HOSTINFO: " + error);
  for (std::string& change : hostInfoReport.stateChanges)
    instantiationReport_.stateChanges.push_back("SET_HOSTINFO: " + change);
}

PluginInstance::~PluginInstance() {
  // Deinstantiate clears id_, so an instance already torn down is not de-instantiated a second
  // time.
  if (!id_) return;
  try {
    host_.MakeCurrent();
  } catch (const std::exception&) {
    // Without our context the plugin's GL objects cannot be freed safely;
    // de-instantiating anyway is still better than leaking the instance.
  }
  library_.Call(ffcode::DEINSTANTIATE_GL, 0u, id_);
  (void)host_.TakeGLErrors();
}

CallReport PluginInstance::Deinstantiate() { return DeinstantiateIn(host_); }

// The caller names the host to make current, so teardown can run in a host other than the one kept
// in host_.
CallReport PluginInstance::DeinstantiateIn(Host& current) {
  if (!id_) return {};
  current.MakeCurrent();
  FFResult result = FF_FAIL;
  CallReport report = Checked(current, before_, after_, [&] { result = library_.Call(ffcode::DEINSTANTIATE_GL, 0u, id_).UIntValue; });
  if (result != FF_SUCCESS) report.glErrors.push_back("DEINSTANTIATE_GL failed");
  // id_ is cleared even when the call failed, so neither a later call nor the destructor tries
  // again.
  id_ = nullptr;
  return report;
}

const ParameterInfo& PluginInstance::Find(std::string_view name) const {
  const ParameterInfo* p = library_.FindParameter(name);
  if (!p) throw HostError("unknown parameter \"" + std::string(name) + "\"");
  return *p;
}

void PluginInstance::SetParameter(FFUInt32 index, float value) {
  if (index >= wanted_.size()) throw HostError("no parameter with index " + std::to_string(index));
  if (!std::isfinite(value)) throw HostError("parameter values must be finite numbers");
  // Only recorded here; the plugin sees the value at the next frame, ParameterValue or
  // ParameterDisplay.
  wanted_[index] = value;
}

void PluginInstance::SetParameter(std::string_view name, float value) { SetParameter(Find(name).index, value); }

void PluginInstance::SetParameterText(std::string_view name, std::string_view text) {
  const ParameterInfo& p = Find(name);
  SetParameter(p.index, ParseParameterValue(p, text));
}

float PluginInstance::ParameterValue(std::string_view name) {
  SendChangedParameters();
  // Pending values are sent first, so the answer reflects the latest set and not a stale one.
  return BitsToFloat(library_.Call(ffcode::GET_PARAMETER, Find(name).index, id_).UIntValue);
}

std::string PluginInstance::ParameterDisplay(std::string_view name) {
  SendChangedParameters();
  // A refused send in SendChangedParameters throws before the plugin is asked.
  const auto* text = static_cast<const char*>(library_.Call(ffcode::GET_PARAMETER_DISPLAY, Find(name).index, id_).PointerValue);
  // The answer is at most 16 bytes; a careless plugin may not terminate it.
  return text ? std::string(text, strnlen(text, 16)) : std::string();
}

bool PluginInstance::SetSampleRate(FFUInt32 rate) {
  host_.MakeCurrent();
  return library_.Call(ffcode::SET_SAMPLERATE, rate, id_).UIntValue == FF_SUCCESS;
}

void PluginInstance::SendChangedParameters() {
  for (std::size_t i = 0; i < wanted_.size(); ++i) {
    if (SameBits(wanted_[i], sent_[i])) continue;
    const SetParameterStruct change{static_cast<FFUInt32>(i), FloatBits(wanted_[i])};
    if (library_.CallWith(ffcode::SET_PARAMETER, &change, id_).UIntValue != FF_SUCCESS) {
      // On refusal the wanted value reverts to the last accepted one, so the next send does not
      // retry it; parameters earlier in the loop stay sent, later ones wait for the next call.
      const float refused = std::exchange(wanted_[i], sent_[i]);
      std::ostringstream message;
      message << "the plugin refused value " << refused << " for parameter " << library_.Parameters()[i].name;
      throw HostError(message.str());
    }
    sent_[i] = wanted_[i];
  }
}

void PluginInstance::SendClock(const FrameSettings& settings) {
  double time = settings.time;
  // Both clock calls ignore the plugin's answer.
  library_.CallWith(ffcode::SET_TIME, &time, id_);
  const SetBeatinfoStruct beat{settings.bpm, settings.barPhase};
  library_.CallWith(ffcode::SET_BEATINFO, &beat, id_);
}

// The state a host has when it hands over a frame: its framebuffer and
// viewport, nothing else bound, nothing enabled.
void PluginInstance::PrepareHostState(const FrameSettings& settings) {
  framebuffer_->BindAndClear(settings.clearColour);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
}

FrameResult PluginInstance::Process(const Image& input, const FrameSettings& settings) {
  host_.MakeCurrent();
  input_.Upload(input, settings.hardwareWidth, settings.hardwareHeight);
  FFGLTextureStruct record = input_.Record();
  return Draw(&record, 1, settings);
}

FrameResult PluginInstance::ProcessTextures(std::vector<FFGLTextureStruct> inputs, const FrameSettings& settings) {
  host_.MakeCurrent();
  return Draw(inputs.data(), inputs.size(), settings);
}

FrameResult PluginInstance::ProcessTexture(FFGLTextureStruct input, const FrameSettings& settings) {
  host_.MakeCurrent();
  return Draw(&input, 1, settings);
}

FrameResult PluginInstance::Draw(FFGLTextureStruct* inputs, std::size_t count, const FrameSettings& settings) {
  // Time, beat and parameter calls must leave GL alone as much as the frame.
  CallReport before = Checked(host_, before_, after_, [&] {
    SendClock(settings);
    SendChangedParameters();
  });
  // Host state is reset after the clock and parameter calls, so anything they bound is cleared
  // before PROCESS_OPENGL.
  PrepareHostState(settings);

  // Kept between frames: its capacity is reused.
  pointers_.clear();
  // The plugin receives pointers into `inputs`, which must live until the call returns; for
  // ProcessTextures that is its by-value vector.
  for (std::size_t i = 0; i < count; ++i) pointers_.push_back(&inputs[i]);
  // With no inputs the array pointer is null rather than the data of an empty vector.
  ProcessOpenGLStruct frame{static_cast<FFUInt32>(pointers_.size()), pointers_.empty() ? nullptr : pointers_.data(),
                            framebuffer_->Name()};
  FrameResult result;
  result.report = Checked(host_, before_, after_, [&] { result.result = library_.CallWith(ffcode::PROCESS_OPENGL, &frame, id_).UIntValue; });
  // Errors from the clock and parameter calls follow the frame's own, each under a prefix saying
  // where they came from.
  for (std::string& error : before.glErrors) result.report.glErrors.push_back("time or parameter call: " + error);
  for (std::string& change : before.stateChanges)
    result.report.stateChanges.push_back("time or parameter call: " + change);
  if (settings.readBack) result.output = framebuffer_->Read();
  // After the read-back the instance's framebuffer is left bound as the current target.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->Name());
  return result;
}

void PluginInstance::Resize(int width, int height) {
  host_.MakeCurrent();
  // The new framebuffer is made before asking the plugin and kept only if it agrees; on refusal
  // the old one stays in use and the new one is freed.
  auto resized = std::make_unique<HostFramebuffer>(width, height, framebuffer_->Depth());
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  if (library_.CallWith(ffcode::RESIZE, &viewport, id_).UIntValue != FF_SUCCESS)
    throw HostError("the plugin refused to resize to " + std::to_string(width) + "x" + std::to_string(height));
  framebuffer_ = std::move(resized);
}

}  // namespace ffglhost
