// Loading plugin libraries through the host: the test effect's records and
// table as the host reads them, and clear refusals of anything else.
#include "host/HostError.h"
#include "host/ParameterInfo.h"
#include "host/PluginLibrary.h"
#include "tests/support/TestSupport.h"

#include <fstream>

namespace {

using ffglhost::HostError;
using ffglhost::PluginLibrary;

TEST(PluginLoading, ReadsIdentityAndCapabilitiesOfTheTestEffect) {
  PluginLibrary library(kyvitest::TestEffectPath());
  const ffglhost::PluginIdentity& id = library.Identity();
  EXPECT_EQ(id.uniqueId, "KTST");
  EXPECT_EQ(id.name, "Kyvi Test Effect");
  EXPECT_EQ(id.apiMajor, 2u);
  EXPECT_EQ(id.apiMinor, 1u);
  EXPECT_EQ(id.type, FF_EFFECT);
  EXPECT_EQ(id.versionMajor, 1u);
  EXPECT_EQ(id.versionMinor, 0u);
  EXPECT_EQ(id.description, "Input times Gain, optionally one channel");
  // Capabilities come back as numbers: time is taken, exactly one input frame is needed and
  // allowed, and top-left orientation is off.
  EXPECT_EQ(library.Capability(ffcap::SET_TIME), 1u);
  EXPECT_EQ(library.Capability(ffcap::MINIMUM_INPUT_FRAMES), 1u);
  EXPECT_EQ(library.Capability(ffcap::MAXIMUM_INPUT_FRAMES), 1u);
  EXPECT_EQ(library.Capability(ffcap::TOP_LEFT_TEXTURE_ORIENTATION), 0u);
}

TEST(PluginLoading, ReadsTheParameterTable) {
  PluginLibrary library(kyvitest::TestEffectPath());
  const auto& table = library.Parameters();
  // ASSERT stops the test here on a wrong count, before the indexing below reads the table.
  ASSERT_EQ(table.size(), 2u);

  const ffglhost::ParameterInfo& gain = table[0];
  EXPECT_EQ(gain.index, 0u);
  EXPECT_EQ(gain.name, "Gain");
  EXPECT_EQ(gain.displayName, "Gain");
  EXPECT_EQ(gain.type, fftype::STANDARD);
  EXPECT_FLOAT_EQ(gain.defaultValue, 1.0f);
  EXPECT_FLOAT_EQ(gain.min, 0.0f);
  EXPECT_FLOAT_EQ(gain.max, 2.0f);
  EXPECT_TRUE(gain.visible);
  EXPECT_TRUE(gain.labels.empty());

  const ffglhost::ParameterInfo& channel = table[1];
  EXPECT_EQ(channel.name, "Channel");
  EXPECT_EQ(channel.type, fftype::OPTION);
  EXPECT_FLOAT_EQ(channel.defaultValue, 0.0f);
  EXPECT_EQ(channel.labels, (std::vector<std::string>{"All", "Red", "Green", "Blue"}));
  // Channel's element values equal its label positions, so an index and a value give the same
  // number.
  EXPECT_EQ(channel.elementValues, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));

  // FindParameter gives a pointer into the table itself, compared by address; an unknown name
  // gives null.
  EXPECT_EQ(library.FindParameter("Channel"), &channel);
  EXPECT_EQ(library.FindParameter("Nope"), nullptr);
}

TEST(PluginLoading, LoadsAgainAfterUnloading) {
  // Each pass destroys its library at the end, so the second load runs after an unload.
  for (int i = 0; i < 2; ++i) {
    PluginLibrary library(kyvitest::TestEffectPath());
    EXPECT_EQ(library.Parameters().size(), 2u);
  }
}

// Gives the error text when loading throws, or "(loaded)" when it does not; that text lacks the
// path and reason, so the checks fail on it.
std::string LoadError(const std::string& path) {
  try {
    PluginLibrary library(path);
  } catch (const HostError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(PluginLoading, RefusesWhatIsNotAnFfglPlugin) {
  kyvitest::ScratchDir scratch;
  const std::string text = scratch / "text.so";
  // A text file with a library suffix must fail as a library, not as a plugin.
  std::ofstream(text) << "not a library\n";
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {scratch / "missing.so", "cannot be loaded as a library"},
      {text, "cannot be loaded as a library"},
      {kyvitest::NotAPluginPath(), "is not an FFGL plugin: it has no plugMain entry point"},
  };
  for (const Case& c : cases) {
    const std::string message = LoadError(c.path);
    // Each message names the path, gives its reason and fits on one line.
    EXPECT_NE(message.find(c.path), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(ParameterValues, ParsesNumbersLabelsAndIndices) {
  PluginLibrary library(kyvitest::TestEffectPath());
  const ffglhost::ParameterInfo& gain = *library.FindParameter("Gain");
  const ffglhost::ParameterInfo& channel = *library.FindParameter("Channel");
  struct Case {
    const ffglhost::ParameterInfo* parameter;
    const char* text;
    float value;
  };
  const Case cases[] = {
      {&gain, "1.5", 1.5f}, {&gain, "0", 0.0f},       {&gain, "2", 2.0f},         {&channel, "Green", 2.0f},
      {&channel, "blue", 3.0f}, {&channel, "1", 1.0f}, {&channel, "All", 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ffglhost::ParseParameterValue(*c.parameter, c.text), c.value) << c.text;
}

TEST(ParameterValues, RefusesBadValuesWithAReason) {
  PluginLibrary library(kyvitest::TestEffectPath());
  const ffglhost::ParameterInfo& gain = *library.FindParameter("Gain");
  const ffglhost::ParameterInfo& channel = *library.FindParameter("Channel");
  struct Case {
    const ffglhost::ParameterInfo* parameter;
    const char* text;
    const char* reason;
  };
  // Range refusals name the bounds; nan, inf, empty text and trailing letters are not numbers; 4
  // and 1.5 are neither labels nor element values of Channel.
  const Case cases[] = {
      {&gain, "2.5", "out of range 0 to 2"},   {&gain, "-0.1", "out of range"},
      {&gain, "abc", "is not a number"},       {&gain, "1.5x", "is not a number"},
      {&gain, "nan", "is not a number"},       {&gain, "inf", "is not a number"},
      {&gain, "", "is not a number"},          {&channel, "Purple", "has no option \"Purple\" (options: All, Red, Green, Blue)"},
      {&channel, "4", "has no option"},        {&channel, "1.5", "has no option"},
  };
  for (const Case& c : cases) {
    try {
      ffglhost::ParseParameterValue(*c.parameter, c.text);
      ADD_FAILURE() << "accepted \"" << c.text << "\"";
    } catch (const HostError& error) {
      // Only a part of each message is sought, so the wording around it may vary.
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
