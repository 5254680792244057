// plugMain: every host call arrives here. Hosts are not always careful, so each
// call checks its pointers, indices and instance before touching anything, and
// no C++ exception ever crosses back into the host.
#include "ffgl/Exports.h"
#include "ffgl/GLLoader.h"
#include "ffgl/Log.h"
#include "ffgl/PluginInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prototype() makes it on first need, and it is kept until DEINITIALISE. It answers
// parameter-table queries that need no instance and supplies the defaults copied into each new
// instance.
std::unique_ptr<CFFGLPlugin> prototype;
// Holds every instance handed to the host and not yet deinstantiated. LiveInstance checks a host's
// instance pointer against this list before the pointer is used.
std::vector<CFFGLPlugin*> liveInstances;
char displayText[16];  // GET_PARAMETER_DISPLAY's answer; hosts copy it at once

FFMixed Uint(FFUInt32 value) {
  FFMixed out;
  // Clearing the pointer first leaves no stale bytes beyond the 32-bit value when the union is
  // wider than it.
  out.PointerValue = nullptr;
  out.UIntValue = value;
  return out;
}

FFMixed Pointer(const void* pointer) {
  FFMixed out;
  out.PointerValue = const_cast<void*>(pointer);
  return out;
}

FFMixed Fail() { return Uint(FF_FAIL); }

FFMixed FloatBits(float value) {
  FFUInt32 bits;
  // Floats cross the interface as their raw bit pattern, so 1.0f goes out as 0x3F800000; memcpy
  // copies the bits without type-punning.
  std::memcpy(&bits, &value, sizeof bits);
  return Uint(bits);
}

float BitsToFloat(FFUInt32 bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

CFFGLPlugin* MakeInstance() {
  const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
  if (!info || !info->GetFactory()) return nullptr;
  CFFGLPlugin* instance = nullptr;
  // A factory that fails may still have produced an object, so it is deleted and nothing leaks.
  if (info->GetFactory()(&instance) != FF_SUCCESS) {
    delete instance;
    return nullptr;
  }
  return instance;
}

CFFGLPlugin* Prototype() {
  // Retries on each call while making the prototype fails, so a later call can still succeed.
  if (!prototype) prototype.reset(MakeInstance());
  return prototype.get();
}

CFFGLPlugin* LiveInstance(void* instanceID) {
  auto* instance = static_cast<CFFGLPlugin*>(instanceID);
  if (!instance) return nullptr;
  // A linear search; the pointer is not dereferenced until it is found here.
  const bool known = std::find(liveInstances.begin(), liveInstances.end(), instance) != liveInstances.end();
  return known ? instance : nullptr;
}

// Parameter queries that accept "no instance" answer from the prototype; an
// instance that is given must be one of ours.
CFFGLPlugin* InstanceOrPrototype(void* instanceID) {
  // Null means no instance and uses the prototype. A non-null pointer that is not listed yields
  // null rather than falling back to the prototype.
  return instanceID ? LiveInstance(instanceID) : Prototype();
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  if (!viewport) return Fail();
  CFFGLPlugin* model = Prototype();
  if (!model) return Fail();
  std::unique_ptr<CFFGLPlugin> instance(MakeInstance());
  if (!instance) return Fail();
  // Each new instance starts from the prototype's defaults through the same setter the host uses,
  // so a refused default fails instantiation.
  for (FFUInt32 i = 0; i < model->GetNumParams(); ++i)
    if (instance->SetFloatParameter(i, model->GetParam(i)->GetDefault()) != FF_SUCCESS) return Fail();
  // GL function pointers must be loaded before InitGL makes any GL call.
  if (!ffgl::EnsureGLLoaded()) return Fail();
  if (instance->InitGL(viewport) != FF_SUCCESS) {
    // Partial set-up is undone before the unique_ptr deletes the instance.
    instance->DeInitGL();
    return Fail();
  }
  // The instance is listed only after full success, so a failed instance is never reachable from
  // the host.
  liveInstances.push_back(instance.get());
  return Pointer(instance.release());
}

FFMixed Deinstantiate(CFFGLPlugin* instance) {
  // The instance is unlisted first, so its pointer is refused from here on whatever DeInitGL
  // returns.
  liveInstances.erase(std::remove(liveInstances.begin(), liveInstances.end(), instance),
                      liveInstances.end());
  const FFResult result = instance->DeInitGL();
  delete instance;
  return Uint(result);
}

FFMixed ParameterDisplay(CFFGLPlugin* instance, FFUInt32 index) {
  const ffglqs::Param* param = instance->GetParam(index);
  if (!param) return Pointer(nullptr);
  const std::string text = param->GetDisplayText();
  // At most 15 characters are kept, which leaves room for the terminator; a 20-character label
  // keeps only its first 15.
  const std::size_t length = std::min(text.size(), sizeof displayText - 1);
  std::memcpy(displayText, text.data(), length);
  // Zero-fills the rest of the buffer so no text from an earlier call remains after the
  // terminator.
  std::memset(displayText + length, 0, sizeof displayText - length);
  return Pointer(displayText);
}

// Copies at most maxToWrite characters and, as hosts expect, no terminator.
FFMixed CopyString(GetStringStruct* request, const std::string& text) {
  if (!request || !request->address) return Fail();
  // With text "Gain" and maxToWrite 3, only "Gai" is written.
  const std::size_t length = std::min<std::size_t>(text.size(), request->maxToWrite);
  std::memcpy(request->address, text.data(), length);
  return Uint(FF_SUCCESS);
}

const ffglqs::ParamOption* Option(CFFGLPlugin* plugin, FFUInt32 index) {
  // A null parameter, or one that is not an option, gives null.
  return plugin ? dynamic_cast<const ffglqs::ParamOption*>(plugin->GetParam(index)) : nullptr;
}

// Calls the process answers by itself: identity, the prototype and
// instantiation. No answer for any other code.
std::optional<FFMixed> AnswerGlobal(FFUInt32 code, FFMixed input) {
  using namespace ffcode;
  const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
  switch (code) {
    case GET_INFO:
      // Without a registered record the host gets FF_FAIL in place of a pointer.
      return info ? Pointer(info->GetPluginInfo()) : Fail();
    case GET_EXTENDED_INFO:
      return info ? Pointer(info->GetPluginExtendedInfo()) : Fail();
    case INITIALISE_V2:
      // Creates the prototype now, so a plugin whose factory fails is refused at initialise.
      return Uint(Prototype() ? FF_SUCCESS : FF_FAIL);
    case DEINITIALISE:
      // Drops only the prototype; live instances stay listed and usable.
      prototype.reset();
      return Uint(FF_SUCCESS);
    case GET_PLUGIN_SHORT_NAME:
      return Pointer(nullptr);
    case GET_THUMBNAIL:
      return Fail();
    case INSTANTIATE_GL:
      return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    default:
      // nullopt tells Dispatch to try the parameter-table and instance handlers instead.
      return std::nullopt;
  }
}

bool IsParameterTableCall(FFUInt32 code) {
  using namespace ffcode;
  switch (code) {
    case GET_NUM_PARAMETERS:
    case GET_PARAMETER_NAME:
    case GET_PARAMETER_DEFAULT:
    case GET_PARAMETER_TYPE:
    case GET_PARAMETER_USAGE:
    case GET_PARAMETER_VISIBILITY:
    case GET_NUM_PARAMETER_ELEMENTS:
    case GET_PARAMETER_ELEMENT_NAME:
    case GET_PARAMETER_ELEMENT_VALUE:
    case GET_NUM_ELEMENT_SEPARATORS:
    case GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case GET_FILE_PARAMETER_EXTENSION:
    case GET_RANGE:
    case GET_PARAM_GROUP:
    case GET_PARAM_DISPLAY_NAME:
    case GET_PLUGIN_CAPS:
      return true;
    default:
      return false;
  }
}

// Calls about the parameter table, answered by an instance or the prototype.
FFMixed AnswerParameterTable(FFUInt32 code, FFMixed input, void* instanceID) {
  using namespace ffcode;
  // These codes read only the table itself, so they ignore the instance pointer and always ask the
  // prototype.
  const bool instanceFree = code == GET_NUM_PARAMETERS || code == GET_PARAMETER_NAME ||
                            code == GET_PARAMETER_DEFAULT || code == GET_PARAMETER_TYPE ||
                            code == GET_PARAMETER_USAGE || code == GET_RANGE ||
                            code == GET_PARAM_GROUP || code == GET_PLUGIN_CAPS;
  CFFGLPlugin* plugin = instanceFree ? Prototype() : InstanceOrPrototype(instanceID);
  // Codes whose answer is a pointer fail with null instead of FF_FAIL, which a host would read as
  // an address.
  const bool returnsPointer = code == GET_PARAMETER_NAME || code == GET_PARAMETER_ELEMENT_NAME ||
                              code == GET_FILE_PARAMETER_EXTENSION;
  if (!plugin) return returnsPointer ? Pointer(nullptr) : Fail();
  // For these codes the input is the parameter index; the cases that take a struct read their own
  // index below.
  const FFUInt32 index = input.UIntValue;
  switch (code) {
    case GET_NUM_PARAMETERS:
      return Uint(plugin->GetNumParams());
    case GET_PLUGIN_CAPS:
      return Uint(plugin->GetPluginCap(index));
    case GET_PARAMETER_NAME: {
      const ffglqs::Param* param = plugin->GetParam(index);
      return Pointer(param ? param->GetName().c_str() : nullptr);
    }
    case GET_PARAMETER_DEFAULT: {
      const ffglqs::Param* param = plugin->GetParam(index);
      return param ? FloatBits(param->GetDefault()) : Fail();
    }
    case GET_PARAMETER_TYPE: {
      const ffglqs::Param* param = plugin->GetParam(index);
      return param ? Uint(param->GetType()) : Fail();
    }
    case GET_PARAMETER_USAGE:
    case GET_NUM_ELEMENT_SEPARATORS:
    case GET_NUM_FILE_PARAMETER_EXTENSIONS:
      // These are constant answers for any existing parameter: usage 0, no separators and no file
      // extensions.
      return plugin->GetParam(index) ? Uint(0) : Fail();
    case GET_PARAMETER_VISIBILITY:
      // Every existing parameter is reported as visible.
      return plugin->GetParam(index) ? Uint(1) : Fail();
    case GET_FILE_PARAMETER_EXTENSION:
      return Pointer(nullptr);
    case GET_NUM_PARAMETER_ELEMENTS: {
      if (!plugin->GetParam(index)) return Fail();
      const ffglqs::ParamOption* option = Option(plugin, index);
      // Parameters that are not options report zero elements.
      return Uint(option ? static_cast<FFUInt32>(option->GetElementCount()) : 0u);
    }
    case GET_PARAMETER_ELEMENT_NAME:
    case GET_PARAMETER_ELEMENT_VALUE: {
      const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
      const ffglqs::ParamOption* option = request ? Option(plugin, request->ParameterNumber) : nullptr;
      const std::string* label = option ? option->GetElementName(request->ElementNumber) : nullptr;
      if (code == GET_PARAMETER_ELEMENT_NAME) return Pointer(label ? label->c_str() : nullptr);
      // A value is given only for an element that has a label; for example, element 3 of a
      // three-label option fails.
      return label ? FloatBits(option->GetElementValue(request->ElementNumber)) : Fail();
    }
    case GET_RANGE: {
      auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
      const ffglqs::Param* param = request ? plugin->GetParam(request->parameterNumber) : nullptr;
      if (!param) return Fail();
      const ffglqs::Range range = param->GetRange();
      // Writes the range into the host's struct; an option with three labels reports 0 to 2.
      request->min = range.min;
      request->max = range.max;
      return Uint(FF_SUCCESS);
    }
    case GET_PARAM_GROUP:
    case GET_PARAM_DISPLAY_NAME: {
      auto* request = static_cast<GetStringStruct*>(input.PointerValue);
      const ffglqs::Param* param = request ? plugin->GetParam(request->parameterNumber) : nullptr;
      if (!param) return Fail();
      // The group is always empty, and the display name is subject to CopyString's length limit.
      return CopyString(request, code == GET_PARAM_GROUP ? std::string() : param->GetDisplayName());
    }
    default:
      return Fail();
  }
}

// Everything else acts on a live instance.
FFMixed AnswerInstance(FFUInt32 code, FFMixed input, void* instanceID) {
  using namespace ffcode;
  CFFGLPlugin* instance = LiveInstance(instanceID);
  // A bad instance pointer fails before the switch, so no case below dereferences a pointer the
  // host did not get from Instantiate.
  if (!instance) return code == GET_PARAMETER_DISPLAY ? Pointer(nullptr) : Fail();
  switch (code) {
    case DEINSTANTIATE_GL:
      // Deinstantiate removes and deletes the instance, so the host's pointer is refused after
      // this.
      return Deinstantiate(instance);
    case PROCESS_OPENGL: {
      auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
      // A null frame fails here before the instance sees it.
      return frame ? Uint(instance->ProcessOpenGL(frame)) : Fail();
    }
    case GET_PARAMETER_DISPLAY:
      return ParameterDisplay(instance, input.UIntValue);
    case SET_PARAMETER: {
      const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (!request) return Fail();
      return Uint(instance->SetFloatParameter(request->ParameterNumber,
                                              BitsToFloat(request->NewParameterValue.UIntValue)));
    }
    case GET_PARAMETER: {
      const ffglqs::Param* param = instance->GetParam(input.UIntValue);
      return param ? FloatBits(param->GetValue()) : Fail();
    }
    case ENABLE_PLUGIN_CAP:
      // Enabling succeeds only for a capability the instance reports as supported; nothing is
      // stored.
      return Uint(instance->GetPluginCap(input.UIntValue) != FF_FALSE ? FF_SUCCESS : FF_FAIL);
    case GET_INPUT_STATUS:
      return Uint(instance->GetInputStatus(input.UIntValue));
    case SET_TIME: {
      // SET_TIME passes a pointer to a double rather than the value itself.
      const auto* seconds = static_cast<const double*>(input.PointerValue);
      return seconds ? Uint(instance->SetTime(*seconds)) : Fail();
    }
    case CONNECT:
    case DISCONNECT:
      // These are accepted with no effect.
      return Uint(FF_SUCCESS);
    case RESIZE:
      return Uint(instance->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
    case SET_BEATINFO: {
      const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      return beat ? Uint(instance->SetBeatInfo(beat->bpm, beat->barPhase)) : Fail();
    }
    case SET_HOSTINFO: {
      const auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
      if (!host) return Fail();
      instance->SetHostInfo(host->name, host->version);
      return Uint(FF_SUCCESS);
    }
    case SET_SAMPLERATE:
      instance->SetSampleRate(input.UIntValue);
      return Uint(FF_SUCCESS);
    case GET_PARAMETER_EVENTS: {
      auto* events = static_cast<GetParameterEventsStruct*>(input.PointerValue);
      if (!events) return Fail();
      // No parameter changes are ever reported to the host.
      events->numEvents = 0;
      return Uint(FF_SUCCESS);
    }
    default:
      // Retired CPU-interface codes, element value changes, unknown codes.
      return Fail();
  }
}

FFMixed Dispatch(FFUInt32 code, FFMixed input, void* instanceID) {
  // Order matters: global codes are answered first, then table queries, so only the remaining
  // codes require a live instance.
  if (const std::optional<FFMixed> answer = AnswerGlobal(code, input)) return *answer;
  if (IsParameterTableCall(code)) return AnswerParameterTable(code, input, instanceID);
  return AnswerInstance(code, input, instanceID);
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, void* instanceID) {
  // Any exception, including bad_alloc from the instance list or from strings, becomes FF_FAIL
  // instead of unwinding into the host.
  try {
    return Dispatch(functionCode, inputValue, instanceID);
  } catch (...) {
    return Fail();
  }
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFGLLogFunction logFunction) {
  // Stores the host's function for every later LogMessage call in this library.
  ffgl::SetHostLogFunction(logFunction);
}
