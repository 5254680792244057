// plugin-info: loads an FFGL plugin library the way a host does and prints
// its identity and parameter table. Used by scripts/render.sh while the
// headless render host is not built.
//   plugin-info <path/to/plugin.so>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "FFGLTypes.h"

namespace {

using PlugMain = FFMixed (*)(FFUInt32, FFMixed, void*);

// Set once in main from the library's plugMain before any Call; every query below goes through it.
PlugMain plug = nullptr;

// A null instance is always passed, so only the library-wide query codes are used.
FFMixed Call(FFUInt32 code, FFMixed in = FFMixed{0}) { return plug(code, in, nullptr); }

FFMixed Index(FFUInt32 i) {
  FFMixed m{};
  m.UIntValue = i;
  return m;
}

FFMixed Pointer(void* p) {
  FFMixed m{};
  m.PointerValue = p;
  return m;
}

// Defaults and element values come back as a float's bit pattern in UIntValue; memcpy reinterprets
// those bits, so 0x3F800000 prints as 1.
float Bits(FFUInt32 bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Reads at most max bytes, because fixed-size fields such as the 4-byte ID need not end in a zero;
// a null pointer prints as "<null>".
std::string Text(const char* p, std::size_t max) {
  return p ? std::string(p, strnlen(p, max)) : std::string("<null>");
}

const char* TypeName(FFUInt32 type) {
  switch (type) {
    case fftype::BOOLEAN: return "boolean";
    case fftype::EVENT: return "event";
    case fftype::STANDARD: return "range";
    case fftype::OPTION: return "option";
    case fftype::INTEGER: return "integer";
    case fftype::FILE: return "file";
    case fftype::TEXT: return "text";
    default: return "other";
  }
}

void PrintIdentity() {
  const auto* info = static_cast<const PluginInfoStruct*>(Call(ffcode::GET_INFO).PointerValue);
  const auto* ext = static_cast<const PluginExtendedInfoStruct*>(Call(ffcode::GET_EXTENDED_INFO).PointerValue);
  if (!info) {
    std::printf("GET_INFO returned no record\n");
    return;
  }
  std::printf("id \"%s\"  name \"%s\"  API %u.%u  type %u\n", Text(info->PluginUniqueID, 4).c_str(),
              Text(info->PluginName, 16).c_str(), info->APIMajorVersion, info->APIMinorVersion,
              info->PluginType);
  if (ext) {
    std::printf("version %u.%u\n", ext->PluginMajorVersion, ext->PluginMinorVersion);
    if (ext->Description && *ext->Description) std::printf("description: %s\n", Text(ext->Description, 4096).c_str());
    if (ext->About && *ext->About) std::printf("about: %s\n", Text(ext->About, 4096).c_str());
  }
}

void PrintOptions(FFUInt32 i) {
  const FFUInt32 count = Call(ffcode::GET_NUM_PARAMETER_ELEMENTS, Index(i)).UIntValue;
  // The cap of 256 keeps a nonsensical element count from printing without end; parameters are
  // capped at 1024 the same way.
  for (FFUInt32 e = 0; e < count && e < 256; ++e) {
    GetParameterElementNameStruct element{i, e};
    const auto* label = static_cast<const char*>(
        Call(ffcode::GET_PARAMETER_ELEMENT_NAME, Pointer(&element)).PointerValue);
    const float value = Bits(Call(ffcode::GET_PARAMETER_ELEMENT_VALUE, Pointer(&element)).UIntValue);
    std::printf("        %g = %s\n", static_cast<double>(value), Text(label, 256).c_str());
  }
}

void PrintParameters() {
  const FFUInt32 count = Call(ffcode::GET_NUM_PARAMETERS).UIntValue;
  std::printf("%u parameters\n", count);
  for (FFUInt32 i = 0; i < count && i < 1024; ++i) {
    const FFUInt32 type = Call(ffcode::GET_PARAMETER_TYPE, Index(i)).UIntValue;
    const auto* name = static_cast<const char*>(Call(ffcode::GET_PARAMETER_NAME, Index(i)).PointerValue);
    char display[64] = {};
    // The size passed is one less than the buffer, so the zero left by the initialiser still ends
    // the text even when the plugin fills every byte it was offered.
    GetStringStruct query{i, display, sizeof display - 1};
    const bool hasDisplay = Call(ffcode::GET_PARAM_DISPLAY_NAME, Pointer(&query)).UIntValue == FF_SUCCESS;
    std::printf("%3u  %-7s %-24s %-28s", i, TypeName(type), Text(name, 256).c_str(),
                hasDisplay ? display : "");
    // Text and file parameters get no default or range line.
    if (type == fftype::TEXT || type == fftype::FILE) {
      std::printf("\n");
      continue;
    }
    const float def = Bits(Call(ffcode::GET_PARAMETER_DEFAULT, Index(i)).UIntValue);
    // The range starts as 0 to 1 but is printed only when the plugin reports success.
    GetRangeStruct range{i, 0.0f, 1.0f};
    const bool hasRange = Call(ffcode::GET_RANGE, Pointer(&range)).UIntValue == FF_SUCCESS;
    std::printf(" default %g", static_cast<double>(def));
    if (hasRange) std::printf("  range [%g, %g]", static_cast<double>(range.min), static_cast<double>(range.max));
    std::printf("\n");
    if (type == fftype::OPTION) PrintOptions(i);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <plugin library>\n", argv[0]);
    return 2;
  }
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
  // with dlerror's reason rather than partway through the queries.
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  plug = reinterpret_cast<PlugMain>(dlsym(library, "plugMain"));
  if (!plug) {
    std::fprintf(stderr, "%s has no plugMain\n", argv[1]);
    return 1;
  }
  PrintIdentity();
  // Parameters are listed even when initialisation fails; DEINITIALISE is sent only after a
  // successful INITIALISE_V2.
  const bool initialised = Call(ffcode::INITIALISE_V2).UIntValue == FF_SUCCESS;
  if (!initialised) std::printf("INITIALISE_V2 failed\n");
  PrintParameters();
  if (initialised) Call(ffcode::DEINITIALISE);
  // Closed only after the last call, since plug points into the library.
  dlclose(library);
  return 0;
}
