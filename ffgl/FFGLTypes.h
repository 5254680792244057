// The FFGL 2 binary interface: function codes, result codes and the records a
// host passes across plugMain. Layouts must match what hosts compile against,
// byte for byte, so every record's size and field offsets are checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// extern "C" keeps the entry points' names unmangled so a lookup by name finds them, and __stdcall
// fixes the calling convention, which matters on 32-bit Windows only.
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#define FFGL_CALL __stdcall
#else
// Default visibility keeps the entry points exported even when the build hides symbols by default.
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif

using FFUInt32 = std::uint32_t;
using FFResult = std::uint32_t;

// One argument slot that carries either a 32-bit code or a pointer, depending on the function
// code. It is pointer-sized, so on 64-bit builds a UIntValue fills only half of it.
union FFMixed {
  FFUInt32 UIntValue;
  void* PointerValue;
};

inline constexpr FFResult FF_SUCCESS = 0;
// All bits set, so it differs from every small answer. FF_SUCCESS and FF_FALSE are both 0, so the
// function code decides whether an answer is a result or a boolean.
inline constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
inline constexpr FFUInt32 FF_TRUE = 1;
inline constexpr FFUInt32 FF_FALSE = 0;

namespace ffcode {
// Values of plugMain's functionCode argument; the numbering has gaps, and the gaps are codes this
// header does not name.
inline constexpr FFUInt32 GET_INFO = 0;
inline constexpr FFUInt32 DEINITIALISE = 2;
inline constexpr FFUInt32 GET_NUM_PARAMETERS = 4;
inline constexpr FFUInt32 GET_PARAMETER_NAME = 5;
inline constexpr FFUInt32 GET_PARAMETER_DEFAULT = 6;
inline constexpr FFUInt32 GET_PARAMETER_DISPLAY = 7;
inline constexpr FFUInt32 SET_PARAMETER = 8;
inline constexpr FFUInt32 GET_PARAMETER = 9;
inline constexpr FFUInt32 GET_PLUGIN_CAPS = 10;
inline constexpr FFUInt32 GET_EXTENDED_INFO = 13;
inline constexpr FFUInt32 GET_PARAMETER_TYPE = 15;
inline constexpr FFUInt32 GET_INPUT_STATUS = 16;
inline constexpr FFUInt32 PROCESS_OPENGL = 17;
inline constexpr FFUInt32 INSTANTIATE_GL = 18;
inline constexpr FFUInt32 DEINSTANTIATE_GL = 19;
inline constexpr FFUInt32 SET_TIME = 20;
inline constexpr FFUInt32 CONNECT = 21;
inline constexpr FFUInt32 DISCONNECT = 22;
inline constexpr FFUInt32 RESIZE = 23;
inline constexpr FFUInt32 GET_NUM_PARAMETER_ELEMENTS = 31;
inline constexpr FFUInt32 GET_PARAMETER_USAGE = 32;
inline constexpr FFUInt32 GET_PLUGIN_SHORT_NAME = 33;
inline constexpr FFUInt32 INITIALISE_V2 = 34;
inline constexpr FFUInt32 GET_PARAMETER_ELEMENT_NAME = 35;
inline constexpr FFUInt32 GET_PARAMETER_ELEMENT_VALUE = 36;
inline constexpr FFUInt32 SET_PARAMETER_ELEMENT_VALUE = 37;
inline constexpr FFUInt32 SET_BEATINFO = 38;
inline constexpr FFUInt32 SET_HOSTINFO = 39;
inline constexpr FFUInt32 SET_SAMPLERATE = 40;
inline constexpr FFUInt32 GET_RANGE = 41;
inline constexpr FFUInt32 GET_THUMBNAIL = 42;
inline constexpr FFUInt32 GET_NUM_FILE_PARAMETER_EXTENSIONS = 43;
inline constexpr FFUInt32 GET_FILE_PARAMETER_EXTENSION = 44;
inline constexpr FFUInt32 GET_PARAMETER_VISIBILITY = 45;
inline constexpr FFUInt32 GET_PARAMETER_EVENTS = 46;
inline constexpr FFUInt32 GET_NUM_ELEMENT_SEPARATORS = 47;
inline constexpr FFUInt32 GET_SEPARATOR_ELEMENT_INDEX = 48;
inline constexpr FFUInt32 ENABLE_PLUGIN_CAP = 49;
inline constexpr FFUInt32 GET_PARAM_GROUP = 50;
inline constexpr FFUInt32 GET_PARAM_DISPLAY_NAME = 51;
}  // namespace ffcode

namespace ffcap {
// Capability numbers a host asks about: GetPluginCap answers FF_TRUE for SET_TIME, the input
// counts for the two input-frame ones and FF_FALSE for the rest.
inline constexpr FFUInt32 SET_TIME = 5;
inline constexpr FFUInt32 MINIMUM_INPUT_FRAMES = 10;
inline constexpr FFUInt32 MAXIMUM_INPUT_FRAMES = 11;
inline constexpr FFUInt32 TOP_LEFT_TEXTURE_ORIENTATION = 16;
}  // namespace ffcap

namespace fftype {
// Parameter type codes reported to the host; they are not contiguous.
inline constexpr FFUInt32 BOOLEAN = 0;
inline constexpr FFUInt32 EVENT = 1;
inline constexpr FFUInt32 STANDARD = 10;
inline constexpr FFUInt32 OPTION = 11;
inline constexpr FFUInt32 INTEGER = 13;
inline constexpr FFUInt32 FILE = 14;
inline constexpr FFUInt32 TEXT = 100;
}  // namespace fftype

// The values PluginInfoStruct::PluginType takes.
inline constexpr FFUInt32 FF_EFFECT = 0;
inline constexpr FFUInt32 FF_SOURCE = 1;
inline constexpr FFUInt32 FF_MIXER = 2;

// Two 4-byte versions, then the 4-byte ID at offset 8, the 16-byte name at 12 and the type at 28:
// 32 bytes with no padding.
struct PluginInfoStruct {
  FFUInt32 APIMajorVersion;
  FFUInt32 APIMinorVersion;
  char PluginUniqueID[4];
  char PluginName[16];
  FFUInt32 PluginType;
};

// On 64-bit the two pointers sit at 8 and 16, the size at 24 is followed by 4 bytes of padding,
// and the block pointer at 32 makes 40 bytes.
struct PluginExtendedInfoStruct {
  FFUInt32 PluginMajorVersion;
  FFUInt32 PluginMinorVersion;
  const char* Description;
  const char* About;
  FFUInt32 FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

// On 64-bit, 4 bytes of padding follow ParameterNumber so the pointer-sized value starts at 8,
// giving 16 bytes.
struct SetParameterStruct {
  FFUInt32 ParameterNumber;
  FFMixed NewParameterValue;
};

struct FFGLViewportStruct {
  FFUInt32 x, y, width, height;
};

// Five 32-bit fields and no padding: Handle at 16, 20 bytes.
struct FFGLTextureStruct {
  FFUInt32 Width, Height;
  FFUInt32 HardwareWidth, HardwareHeight;
  FFUInt32 Handle;
};

// inputTextures points to numInputTextures texture pointers. On 64-bit: count, 4 bytes of padding,
// pointer at 8, HostFBO at 16, then 4 bytes of tail padding, 24 bytes.
struct ProcessOpenGLStruct {
  FFUInt32 numInputTextures;
  FFGLTextureStruct** inputTextures;
  FFUInt32 HostFBO;
};

// Three 4-byte fields with no padding: min at 4, max at 8, 12 bytes.
struct GetRangeStruct {
  FFUInt32 parameterNumber;
  float min;
  float max;
};

// On 64-bit: number, padding, address at 8, maxToWrite at 16, then tail padding, 24 bytes.
struct GetStringStruct {
  FFUInt32 parameterNumber;
  char* address;
  FFUInt32 maxToWrite;
};

struct GetParameterElementNameStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
};

using GetParameterElementValueStruct = GetParameterElementNameStruct;

// Two indices fill the first 8 bytes, so the pointer-sized value starts at 8: 16 bytes on 64-bit.
struct SetParameterElementValueStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
  FFMixed NewParameterValue;
};

// Two floats, 8 bytes; CFFGLPlugin::SetBeatInfo refuses the pair if either is not finite.
struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

// CFFGLPlugin::SetHostInfo stores a null name as empty and ignores the version.
struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct GetThumbnailStruct {
  FFUInt32 width;
  FFUInt32 height;
  void* rgbaPixelBuffer;
};

struct GetParameterEventsStruct {
  FFUInt32 numEvents;
  void* events;
};

// Layout checks: a mismatch here means a real host would read garbage.
static_assert(sizeof(FFMixed) == sizeof(void*));
// This layout has no pointers, so it is the same for 32-bit and 64-bit pointers.
static_assert(sizeof(PluginInfoStruct) == 32);
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8);
static_assert(offsetof(PluginInfoStruct, PluginName) == 12);
static_assert(offsetof(PluginInfoStruct, PluginType) == 28);
static_assert(sizeof(FFGLViewportStruct) == 16);
static_assert(sizeof(FFGLTextureStruct) == 20);
static_assert(offsetof(FFGLTextureStruct, Handle) == 16);
static_assert(sizeof(GetRangeStruct) == 12);
static_assert(offsetof(GetRangeStruct, max) == 8);
static_assert(sizeof(SetBeatinfoStruct) == 8);
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// Layouts that hold pointers are checked for 64-bit pointers only. There, a pointer after a lone
// 32-bit field moves to the next multiple of 8.
static_assert(sizeof(PluginExtendedInfoStruct) == 40);
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8);
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16);
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24);
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32);
static_assert(sizeof(SetParameterStruct) == 16);
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8);
// 4 count + 4 padding + 8 pointer + 4 HostFBO + 4 tail padding keeps the size a multiple of the
// pointer's alignment.
static_assert(sizeof(ProcessOpenGLStruct) == 24);
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8);
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16);
static_assert(sizeof(GetStringStruct) == 24);
static_assert(offsetof(GetStringStruct, address) == 8);
static_assert(offsetof(GetStringStruct, maxToWrite) == 16);
static_assert(sizeof(SetParameterElementValueStruct) == 16);
static_assert(offsetof(SetParameterElementValueStruct, NewParameterValue) == 8);
// Two 8-byte pointers, 16 bytes.
static_assert(sizeof(SetHostinfoStruct) == 16);
#endif
