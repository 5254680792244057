/*
 * Loads one FFGL plugin library and makes it ready: Open finds plugMain, ReadIdentity reads and
 * checks the info records, Initialise calls INITIALISE_V2, then the parameter table is read, in
 * that order, since each step calls through the plugMain that Open finds. Every later request goes
 * through the Call overloads, which all end in one plugMain call. Text from plugins that export
 * SetLogCallback collects in one process-wide list, shared by every library loaded.
 */
#include "host/PluginLibrary.h"

#include "host/HostError.h"
#include "host/SharedLibrary.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ffglhost {
namespace {

// The lock lets OnPluginLog and LogMessages run on different threads; nothing here ever clears the
// list.
std::mutex logMutex;
std::vector<std::string> logMessages;

// Handed to plugins that export SetLogCallback.
void OnPluginLog(char* text) {
  std::lock_guard<std::mutex> lock(logMutex);
  // A null text still adds one entry, an empty one.
  logMessages.emplace_back(text ? text : "");
}

// Copies at most `size` characters of a field that need not be terminated.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen never reads past N, so a full field with no terminator gives all N characters: a
  // char[16] holding 16 letters becomes a 16-character string.
  return std::string(field, strnlen(field, N));
}

FFMixed Mixed(FFUInt32 value) {
  FFMixed mixed;
  // Setting the pointer member first zeroes the whole union where pointers are wider than 32 bits,
  // so a plugin reading it as a pointer sees no stray upper bytes.
  mixed.PointerValue = nullptr;
  mixed.UIntValue = value;
  return mixed;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
  try {
    Open();
    ReadIdentity();
    Initialise();
    parameters_ = ReadParameterTable(*this);
  } catch (...) {
    // The destructor does not run for a half-made object.
    if (initialised_) Call(ffcode::DEINITIALISE, 0u);
    // handle_ is still null when Open failed; CloseSharedLibrary ignores null.
    CloseSharedLibrary(handle_);
    throw;
  }
}

PluginLibrary::~PluginLibrary() {
  if (initialised_) Call(ffcode::DEINITIALISE, 0u);
  CloseSharedLibrary(handle_);
}

void PluginLibrary::Open() {
  std::string error;
  handle_ = OpenSharedLibrary(path_, error);
  if (!handle_) throw HostError(path_ + " cannot be loaded as a library: " + error);
  plugMain_ = reinterpret_cast<PlugMain>(FindSharedSymbol(handle_, "plugMain"));
  if (!plugMain_) throw HostError(path_ + " is not an FFGL plugin: it has no plugMain entry point");
  using SetLogCallback = void (*)(void (*)(char*));
  // The export is optional; without it the plugin's log text never reaches LogMessages.
  if (auto setLog = reinterpret_cast<SetLogCallback>(FindSharedSymbol(handle_, "SetLogCallback"))) setLog(OnPluginLog);
}

void PluginLibrary::ReadIdentity() {
  // GET_INFO is asked before INITIALISE, so a library that is not an FFGL effect is turned away
  // before it is initialised.
  const auto* info = static_cast<const PluginInfoStruct*>(Call(ffcode::GET_INFO, 0u).PointerValue);
  if (!info) throw HostError(path_ + " is not an FFGL plugin: it gives no plugin information");
  identity_.uniqueId = Field(info->PluginUniqueID);
  identity_.name = Field(info->PluginName);
  identity_.apiMajor = info->APIMajorVersion;
  identity_.apiMinor = info->APIMinorVersion;
  identity_.type = info->PluginType;
  if (identity_.apiMajor < 2)
    throw HostError(path_ + " is an FFGL " + std::to_string(identity_.apiMajor) +
                    " plugin; only FFGL 2 and later are supported");
  if (identity_.type != FF_EFFECT)
    throw HostError(path_ + " is not an effect plugin (type " + std::to_string(identity_.type) + ")");
  // The extended record is optional; when it is absent the version stays 0.0 and the description
  // and about texts stay empty.
  if (const auto* extended = static_cast<const PluginExtendedInfoStruct*>(
          Call(ffcode::GET_EXTENDED_INFO, 0u).PointerValue)) {
    identity_.versionMajor = extended->PluginMajorVersion;
    identity_.versionMinor = extended->PluginMinorVersion;
    identity_.description = extended->Description ? extended->Description : "";
    identity_.about = extended->About ? extended->About : "";
  }
}

void PluginLibrary::Initialise() {
  if (Call(ffcode::INITIALISE_V2, 0u).UIntValue != FF_SUCCESS)
    throw HostError(path_ + ": the plugin failed to initialise");
  initialised_ = true;
}

const ParameterInfo* PluginLibrary::FindParameter(std::string_view name) const {
  // Two passes, so an exact name wins over another parameter whose display name happens to match.
  for (const ParameterInfo& p : parameters_)
    if (p.name == name) return &p;
  for (const ParameterInfo& p : parameters_)
    if (p.displayName == name) return &p;
  return nullptr;
}

FFUInt32 PluginLibrary::Capability(FFUInt32 capability) const {
  return Call(ffcode::GET_PLUGIN_CAPS, capability).UIntValue;
}

FFMixed PluginLibrary::Call(FFUInt32 code, FFMixed input, void* instance) const {
  return plugMain_(code, input, instance);
}

FFMixed PluginLibrary::Call(FFUInt32 code, FFUInt32 input, void* instance) const {
  return Call(code, Mixed(input), instance);
}

FFMixed PluginLibrary::CallWith(FFUInt32 code, const void* input, void* instance) const {
  FFMixed mixed;
  // FFMixed holds only a non-const pointer; the const_cast only lets a const argument through.
  mixed.PointerValue = const_cast<void*>(input);
  return Call(code, mixed, instance);
}

std::vector<std::string> PluginLibrary::LogMessages() {
  std::lock_guard<std::mutex> lock(logMutex);
  // A copy taken under the lock, so the caller reads it without holding the lock.
  return logMessages;
}

}  // namespace ffglhost
