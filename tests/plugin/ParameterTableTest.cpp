// What a host reads from the Kyvi Quorvelin library before any instance
// exists: the records, the parameter table and the capabilities.
#include "tests/plugin/RawPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ExpectedParam {
  const char* name;
  const char* display;
  FFUInt32 type;
  float defaultValue;
  float min, max;
  std::vector<std::string> labels;
};

const std::vector<ExpectedParam>& ExpectedTable() {
  static const std::vector<ExpectedParam> table = {
      {"Lines", "Lines", 10, 70.0f, 10.0f, 250.0f, {}},
      {"Height", "Height", 10, 0.5f, 0.0f, 1.0f, {}},
      {"Line", "Line", 10, 0.4f, 0.0f, 1.0f, {}},
      {"Hue", "Hue", 10, 0.0f, 0.0f, 1.0f, {}},
      {"Saturation", "Saturation", 10, 0.0f, 0.0f, 1.0f, {}},
      {"Volume_3D", "Volume 3D", 10, 0.0f, 0.0f, 1.0f, {}},
      {"Mix", "Mix", 10, 1.0f, 0.0f, 1.0f, {}},
      {"Motion_Mode", "Motion Mode", 11, 0.0f, 0.0f, 1.0f, {"No Motion", "Motion"}},
      {"Motion", "Motion", 10, 1.0f, 0.0f, 1.0f, {}},
      {"Motion_Sens", "Motion Sens", 10, 0.6f, 0.0f, 1.0f, {}},
      {"Motion_Decay", "Motion Decay", 10, 0.92f, 0.0f, 0.99f, {}},
      {"Studio_3D", "Studio 3D", 10, 0.0f, 0.0f, 1.0f, {}},
      {"Debris", "Debris", 10, 0.35f, 0.0f, 1.0f, {}},
      {"Collide", "Collide", 10, 1.0f, 0.0f, 1.0f, {}},
      {"Ground", "Ground", 10, 1.0f, 0.0f, 1.0f, {}},
      {"Material", "Material", 11, 0.0f, 0.0f, 11.0f,
       {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
        "Sparks", "Sand Dust", "Digital"}},
      {"Edge_Smooth", "Edge Smooth", 10, 0.8f, 0.0f, 1.0f, {}},
      {"Inertia", "Inertia", 10, 1.0f, 0.0f, 2.0f, {}},
      {"Scope", "Scope", 11, 0.0f, 0.0f, 1.0f, {"Full Frame", "Person"}},
      {"Mask_Source", "Mask Source", 11, 0.0f, 0.0f, 1.0f, {"Alpha (KyvAlpha)", "Luma Key"}},
      {"Luma_Key", "Luma Key", 10, 0.12f, 0.0f, 1.0f, {}},
      {"Render_Scale", "Render Scale", 11, 0.0f, 0.0f, 3.0f, {"Auto", "Full", "75%", "50%"}},
  };
  return table;
}

class QuorvelinLibrary : public ::testing::Test {
 protected:
  RawPlugin plugin{KYVI_PLUGIN_PATH};
};

TEST_F(QuorvelinLibrary, ExportsBothEntryPoints) { EXPECT_TRUE(plugin.HasSetLogCallback()); }

TEST_F(QuorvelinLibrary, InformationRecordsAreExact) {
  const auto* info = static_cast<const PluginInfoStruct*>(plugin.Call(ffcode::GET_INFO, 0u).PointerValue);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // PluginUniqueID and PluginName are fixed-size character arrays with no terminator of their own,
  // so they are compared at their full length; the expected name is padded to 16 bytes with zero
  // bytes.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "KV7Q");
  EXPECT_EQ(std::string(info->PluginName, 16), std::string("Kyvi Quorvelin\0\0", 16));
  EXPECT_EQ(info->PluginType, FF_EFFECT);

  const auto* extended =
      static_cast<const PluginExtendedInfoStruct*>(plugin.Call(ffcode::GET_EXTENDED_INFO, 0u).PointerValue);
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->PluginMajorVersion, 1u);
  EXPECT_EQ(extended->PluginMinorVersion, 0u);
  // EXPECT_STREQ treats a null pointer as different from "", so these check that the strings are
  // present and empty, not missing.
  EXPECT_STREQ(extended->Description, "");
  EXPECT_STREQ(extended->About, "");
  EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

// INITIALISE_V2 is never called here, so the count must come from a library that has only just
// been opened.
TEST_F(QuorvelinLibrary, CountIsKnownBeforeInitialise) {
  EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETERS, 0u), 22u);
}

TEST_F(QuorvelinLibrary, ParameterTableMatchesWhatHostsShow) {
  ASSERT_EQ(plugin.Uint(ffcode::INITIALISE_V2, 0u), FF_SUCCESS);
  // Row i of the table describes parameter index i, so the row order has to follow the plugin's
  // index order.
  const auto& table = ExpectedTable();
  ASSERT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETERS, 0u), table.size());
  for (FFUInt32 i = 0; i < table.size(); ++i) {
    const ExpectedParam& want = table[i];
    // Every failure inside the loop is tagged with the parameter's name, so one report shows which
    // row differed.
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(plugin.Text(ffcode::GET_PARAMETER_NAME, i), want.name);
    EXPECT_EQ(plugin.DisplayName(i), want.display);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_TYPE, i), want.type);
    EXPECT_FLOAT_EQ(plugin.Float(ffcode::GET_PARAMETER_DEFAULT, i), want.defaultValue);
    // min and max start at -1, a value that no row expects, so a call that reports success without
    // filling the struct still fails.
    GetRangeStruct range{i, -1.0f, -1.0f};
    ASSERT_EQ(plugin.Uint(ffcode::GET_RANGE, &range), FF_SUCCESS);
    EXPECT_FLOAT_EQ(range.min, want.min);
    EXPECT_FLOAT_EQ(range.max, want.max);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_VISIBILITY, i), 1u);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_USAGE, i), 0u);
    // Plain parameters have no labels and so expect 0 elements; option parameters expect one
    // element per label, for example 12 for Material.
    EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETER_ELEMENTS, i), want.labels.size());
    for (FFUInt32 e = 0; e < want.labels.size(); ++e) {
      GetParameterElementNameStruct element{i, e};
      const char* label = static_cast<const char*>(plugin.Call(ffcode::GET_PARAMETER_ELEMENT_NAME, &element).PointerValue);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label, want.labels[e]);
      // The element value comes back as the bits of a float in the 32-bit return value; memcpy
      // turns them back into a float, and label e must hold e, so "Digital" is 11.0.
      const FFUInt32 bits = plugin.Uint(ffcode::GET_PARAMETER_ELEMENT_VALUE, &element);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      EXPECT_EQ(value, static_cast<float>(e));
    }
  }
  EXPECT_EQ(plugin.Uint(ffcode::DEINITIALISE, 0u), FF_SUCCESS);
}

TEST_F(QuorvelinLibrary, DisplayNameCopyHonoursTheHostLimit) {
  // The buffer is filled with 'x' so that any byte the plugin leaves alone is still visible
  // afterwards.
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Asks for at most 4 characters. The expected "Rendxxxx" means exactly four bytes are copied and
  // no terminator is written after them.
  GetStringStruct request{21, buffer, 4};  // "Render Scale"
  ASSERT_EQ(plugin.Uint(ffcode::GET_PARAM_DISPLAY_NAME, &request), FF_SUCCESS);
  EXPECT_EQ(std::string(buffer, 8), "Rendxxxx");
}

TEST_F(QuorvelinLibrary, AnswersCapabilitiesOfAOneInputEffect) {
  struct Case {
    FFUInt32 capability;
    FFUInt32 answer;
  } cases[] = {{ffcap::SET_TIME, 1}, {ffcap::MINIMUM_INPUT_FRAMES, 1}, {ffcap::MAXIMUM_INPUT_FRAMES, 1},
               {ffcap::TOP_LEFT_TEXTURE_ORIENTATION, 0}, {0, 0}, {12345, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(plugin.Uint(ffcode::GET_PLUGIN_CAPS, c.capability), c.answer) << c.capability;
}

TEST_F(QuorvelinLibrary, PrototypeIsRemadeAfterDeinitialise) {
  ASSERT_EQ(plugin.Uint(ffcode::INITIALISE_V2, 0u), FF_SUCCESS);
  // After DEINITIALISE the count and the names must still be answered, so whatever the library
  // serves from its prototype is built again.
  ASSERT_EQ(plugin.Uint(ffcode::DEINITIALISE, 0u), FF_SUCCESS);
  EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETERS, 0u), 22u);
  EXPECT_STREQ(plugin.Text(ffcode::GET_PARAMETER_NAME, 21), "Render_Scale");
  // A second DEINITIALISE in a row also reports success, and initialising afterwards still works.
  ASSERT_EQ(plugin.Uint(ffcode::DEINITIALISE, 0u), FF_SUCCESS);
  EXPECT_EQ(plugin.Uint(ffcode::INITIALISE_V2, 0u), FF_SUCCESS);
}

}  // namespace
