// Parameter files: written, edited by hand, read back; and ffgl-render's
// --save-params / --params giving the very same pictures.
#include "host/HostError.h"
#include "host/ParameterFile.h"
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using ffglhost::ParameterInfo;
using ffglhost::ParameterFileEntry;

// Four kinds: a number from 0 to 2, an option whose element values are not its indices, a boolean
// whose name differs from its display name, and a text parameter.
std::vector<ParameterInfo> Table() {
  ParameterInfo gain;
  gain.index = 0, gain.name = "Gain", gain.displayName = "Gain", gain.min = 0.0f, gain.max = 2.0f, gain.defaultValue = 1.0f;
  ParameterInfo shape;
  shape.index = 1, shape.type = fftype::OPTION, shape.name = "Shape", shape.displayName = "Body shape";
  shape.labels = {"Round", "Square", "Star"};
  shape.elementValues = {0.0f, 0.5f, 1.0f};
  ParameterInfo flag;
  flag.index = 2, flag.type = fftype::BOOLEAN, flag.name = "Inner_Glow", flag.displayName = "Inner Glow";
  ParameterInfo text;
  text.index = 3, text.type = fftype::TEXT, text.name = "Title", text.displayName = "Title";
  return {gain, shape, flag, text};
}

TEST(ParameterFile, WritesEveryValueSoThatItReadsBackExactly) {
  const std::vector<ParameterInfo> table = Table();
  // Values a short decimal cannot hold: one ulp above 1/3, and 2 itself.
  const float third = std::nextafter(1.0f / 3.0f, 1.0f);
  for (float gain : {third, 2.0f, 0.0f, 1e-7f}) {
    // Values go by table position; each line of the note becomes a comment line beginning with "#
    // ".
    const std::string text = ffglhost::FormatParameterFile(table, {gain, 0.5f, 1.0f, 0.0f}, "made by a test\nsecond line");
    EXPECT_EQ(text.rfind("# made by a test\n# second line\n", 0), 0u) << text;
    // An option is written as its element value, with its label as a trailing comment.
    EXPECT_NE(text.find("Shape = 0.5  # Square\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Inner_Glow = 1\n"), std::string::npos) << text;
    // The text parameter appears only as a comment, which is why three entries are read back.
    EXPECT_NE(text.find("# Title: a text parameter"), std::string::npos) << text;
    const std::vector<ParameterFileEntry> read = ffglhost::ParseParameterFile(text, "p.txt", table);
    ASSERT_EQ(read.size(), 3u) << text;
    EXPECT_EQ(read[0].name, "Gain");
    // EXPECT_EQ on floats asks for the very same value, 1e-7 and 0 included.
    EXPECT_EQ(read[0].value, gain) << text;  // exactly, not nearly
    EXPECT_EQ(read[1].value, 0.5f);
    EXPECT_EQ(read[2].value, 1.0f);
  }
}

TEST(ParameterFile, TakesWhatAPersonTypes) {
  const std::vector<ParameterInfo> table = Table();
  // Leading spaces before a comment, a blank line, no spaces around =, a trailing comment,
  // lower-case display names and labels, "on" for a boolean and a CRLF ending must all be taken.
  const std::string text =
      "  # a comment, then a blank line\n"
      "\n"
      "gain=1.25   # trailing comment\n"
      "body shape = star\n"
      "inner glow = on\r\n";
  const std::vector<ParameterFileEntry> read = ffglhost::ParseParameterFile(text, "p.txt", table);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].value, 1.25f);
  EXPECT_EQ(read[0].line, 3);
  // Found by its display name, the entry still carries the parameter's name.
  EXPECT_EQ(read[1].name, "Shape");
  // Star's element value is 1.
  EXPECT_EQ(read[1].value, 1.0f);
  EXPECT_EQ(read[2].value, 1.0f);
  // An option's element index, when no element has that value.
  EXPECT_EQ(ffglhost::ParseParameterFile("Shape = 2\n", "p.txt", table)[0].value, 1.0f);
}

TEST(ParameterFile, ABadLineIsAnErrorNamingTheFileAndLine) {
  const std::vector<ParameterInfo> table = Table();
  struct Case {
    std::string text, message;
  };
  // Every message starts with file:line; the repeat is found though its case differs and names the
  // earlier line; nan is refused like any other non-number.
  const std::vector<Case> cases = {
      {"Gain = 1\n\nBrightness = 1\n", "p.txt:3: unknown parameter \"Brightness\""},
      {"Gain = 2.5\n", "p.txt:1: value 2.5 for parameter Gain is out of range 0 to 2"},
      {"# x\nGain = lots\n", "p.txt:2: value \"lots\" for parameter Gain is not a number"},
      {"Shape = Hexagon\n", "p.txt:1: parameter Shape has no option \"Hexagon\""},
      {"Gain 1\n", "p.txt:1: expected NAME = VALUE"},
      {"Gain =\n", "p.txt:1: expected NAME = VALUE"},
      {"Gain = 1\ngain = 0.5\n", "p.txt:2: parameter Gain is set already on line 1"},
      {"Title = hello\n", "p.txt:1: parameter Title takes text"},
      {"Gain = nan\n", "p.txt:1: value \"nan\" for parameter Gain is not a number"},
  };
  for (const Case& c : cases) {
    try {
      ffglhost::ParseParameterFile(c.text, "p.txt", table);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ffglhost::HostError& error) {
      // Only the start of each message is compared.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

TEST(ParameterFile, SavedParametersRenderTheSamePicturesByteForByte) {
  // The real plugin, with values no short decimal holds, several frames so
  // that its fields and physics build up: the render from the saved file
  // must match the first one exactly.
  kyvitest::ScratchDir scratch;
  const std::string params = scratch / "look.txt";
  const auto render = [&](std::vector<std::string> extra, const std::string& out) {
    // Six frames from --start 2 at 96x54; with -q, standard error must stay empty.
    std::vector<std::string> arguments = {"--plugin", kyvitest::QuorvelinPath(), "--size", "96x54", "--frames", "6",
                                          "--start", "2", "--output", scratch / out, "-q"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const kyvitest::CommandResult result = footage::Render(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
  };
  render({"--set", "Mix=0.6180339887", "--set", "Inertia=0.7071067812", "--save-params", params}, "first/%02d.png");
  const std::string saved = footage::ReadBytes(params);
  // The file holds 0.618034 for the ten-digit input, and that must read back as the same float for
  // the frames below to match.
  EXPECT_NE(saved.find("Mix = 0.618034\n"), std::string::npos) << saved;
  render({"--params", params}, "again/%02d.png");
  // Frames 1, 4 and 6 are compared byte for byte, so whatever builds up across frames must match
  // as well.
  for (const char* name : {"01.png", "04.png", "06.png"})
    EXPECT_EQ(footage::ReadBytes(scratch / ("first/" + std::string(name))), footage::ReadBytes(scratch / ("again/" + std::string(name)))) << name;
  // A later --set wins over the file; the file is never replaced by a save
  // into it.
  render({"--params", params, "--set", "Mix=0"}, "mix0/%02d.png");
  // Mix=0 given after --params changes the last frame, so the later --set won.
  EXPECT_NE(footage::ReadBytes(scratch / "first/06.png"), footage::ReadBytes(scratch / "mix0/06.png"));
  const kyvitest::CommandResult same = footage::Render({"--plugin", kyvitest::QuorvelinPath(), "--params", params,
                                                        "--save-params", params, "-y", "--output", scratch / "x.png"});
  // Saving onto the file given to --params is refused with exit 1 even with -y, and the file keeps
  // the bytes first saved.
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_NE(same.err.find("refusing to write " + params + ": it is the input"), std::string::npos) << same.err;
  EXPECT_EQ(footage::ReadBytes(params), saved);

  std::ofstream(scratch / "bad.txt") << "# hand-edited\nMix = 7\n";
  const kyvitest::CommandResult bad =
      footage::Render({"--plugin", kyvitest::QuorvelinPath(), "--params", scratch / "bad.txt", "--output", scratch / "y.png"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err.rfind("ffgl-render: error: " + (scratch / "bad.txt") + ":2: value 7 for parameter Mix is out of range", 0), 0u)
      << bad.err;
  // No output is written when the parameter file is refused.
  EXPECT_FALSE(std::filesystem::exists(scratch / "y.png"));
}

// A ramp and a timed change are saved as their values at the first frame,
// with a note that they are not kept; a file that cannot be written fails
// the render with one line, before anything is rendered.
TEST(ParameterFile, SavingKeepsTheFirstFrameOfARampAndRefusesAnUnwritablePath) {
  kyvitest::ScratchDir scratch;
  const std::string params = scratch / "ramp.txt";
  // No --plugin here, so Render's test effect is used; the first frame is at 1 s, before the
  // Channel change at 1.1 s, so Channel is saved as All.
  const kyvitest::CommandResult ramp =
      footage::Render({"--size", "8x8", "--frames", "5", "--start", "1", "--set", "Gain=0.25..2", "--set-at",
                       "1.1s:Channel=Red", "--save-params", params, "-q", "--output", scratch / "r/%d.png"});
  ASSERT_EQ(ramp.exitCode, 0) << ramp.err;
  const std::string saved = footage::ReadBytes(params);
  EXPECT_NE(saved.find("# The values at the first frame (1 s): ramps and --set-at changes are not kept.\n"),
            std::string::npos) << saved;
  // The ramp 0.25..2 is saved as its start value.
  EXPECT_NE(saved.find("\nGain = 0.25\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nChannel = 0  # All\n"), std::string::npos) << saved;

  // A plain file named "file" cannot hold params.txt beneath it, so the save path cannot be
  // written.
  std::ofstream(scratch / "file") << "x";
  const std::string unwritable = scratch / "file/params.txt";
  const kyvitest::CommandResult refused = footage::Render(
      {"--size", "8x8", "--frames", "2", "--save-params", unwritable, "--output", scratch / "u/%d.png"});
  EXPECT_EQ(refused.exitCode, 1);
  // Exactly one newline on standard error: a single error line.
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_NE(refused.err.find(unwritable), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "u")) << "nothing is rendered when the parameters cannot be saved";
}

}  // namespace
