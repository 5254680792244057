// ffgl-render --vary: cells in order with their labels, each the very frame
// a plain render of the same settings ends on, and clear refusals.
#include "host/MediaReader.h"
#include "host/render/SheetPicture.h"
#include "tests/host/FootageTools.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace {

using ffglhost::Image;
using ffglhost::Rgba8;

Image ReadPng(const std::string& path) {
  ffglhost::MediaReader reader(path);
  return reader.PictureAt(0.0, reader.Width(), reader.Height()).value_or(Image());
}

// (x, y) counted from the top row.
Rgba8 FromTop(const Image& picture, int x, int y) { return picture.At(x, picture.height - 1 - y); }

TEST(ContactSheet, CellsRunAlongTheFirstVariationThenDownTheSecond) {
  const std::vector<ffglrender::Variation> two = {{"Mix", {"0", "1"}}, {"Hue", {"0.2", "0.4", "0.6"}}};
  const std::vector<ffglrender::SheetCell> cells = ffglrender::SheetCells(two);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[1].label, "Mix=1  Hue=0.2");
  EXPECT_EQ(cells[2].label, "Mix=0  Hue=0.4");
  EXPECT_EQ(cells[5].settings[1].value, "0.6");
  EXPECT_EQ(ffglrender::SheetColumns(two), 2);
  // One variation: a row of up to four, else about square.
  EXPECT_EQ(ffglrender::SheetColumns({{"Mix", {"0", "0.5", "1"}}}), 3);
  EXPECT_EQ(ffglrender::SheetColumns({{"Lines", {"10", "20", "30", "40", "50", "60", "70"}}}), 3);
}

TEST(ContactSheet, EachCellSitsOverGreyAboveItsLabel) {
  // Two 16x4 cells: opaque red, and transparent but for one half-covered pixel.
  Image red(16, 4, Rgba8{200, 0, 0, 255}), clear(16, 4, Rgba8{0, 0, 0, 0});
  clear.Set(0, 3, {100, 0, 0, 128});  // the top-left pixel, premultiplied
  const Image sheet = ffglrender::ComposeSheet({red, clear}, {"A", "B"}, 2);
  const int strip = ffglrender::LabelStripHeight(16), g = ffglrender::kGutter, grey = ffglrender::kSheetGrey;
  ASSERT_EQ(sheet.width, 2 * (16 + g) + g);
  ASSERT_EQ(sheet.height, 4 + strip + 2 * g);
  EXPECT_EQ(FromTop(sheet, g, g), (Rgba8{200, 0, 0, 255}));
  const int second = g + 16 + g;
  // 100 + 64 * (255 - 128) / 255 = 131.9; 0 + 31.9.
  EXPECT_EQ(FromTop(sheet, second, g), (Rgba8{132, 32, 32, 255}));
  EXPECT_EQ(FromTop(sheet, second + 5, g + 3), (Rgba8{static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                                                      static_cast<std::uint8_t>(grey), 255}));
  // The labels are drawn in their strips, and only there.
  int labelPixels = 0;
  for (int y = g + 4; y < g + 4 + strip; ++y)
    for (int x = 0; x < sheet.width; ++x) labelPixels += FromTop(sheet, x, y)[0] == ffglrender::kLabelGrey;
  EXPECT_GT(labelPixels, 10);
  EXPECT_EQ(FromTop(sheet, 0, 0), (Rgba8{0, 0, 0, 255}));  // the gutter
}

TEST(ContactSheet, ACellIsTheLastFrameOfAPlainRenderOfTheSecondBeforeStart) {
  // Kyvi Quorvelin on its demo clip in Motion mode: the revealed area builds
  // up over frames, so a cell that skipped the frames before --start differs.
  kyvitest::ScratchDir scratch;
  const std::vector<std::string> common = {"--plugin", kyvitest::QuorvelinPath(), "--size", "64x36", "--fps", "10", "-q",
                                           "--set", "Motion Mode=Motion", "--set", "Saturation=1"};
  const auto render = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), common.begin(), common.end());
    const kyvitest::CommandResult result = footage::Render(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
  };
  render({"--start", "1.5", "--vary", "Hue=0.1,0.6", "-o", scratch / "sheet.png"});
  render({"--start", "0.5", "--frames", "11", "--set", "Hue=0.6", "-o", scratch / "warm.png"});
  render({"--start", "1.5", "--frames", "1", "--set", "Hue=0.6", "-o", scratch / "cold.png"});
  const Image sheet = ReadPng(scratch / "sheet.png");
  const auto cellOverGrey = [&](const Image& cell) {
    // The second cell of the sheet against `cell` laid over grey here.
    int worst = 0;
    const int left = 2 * ffglrender::kGutter + 64, top = ffglrender::kGutter;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 64; ++x) {
        const Rgba8 c = FromTop(cell, x, y), s = FromTop(sheet, left + x, top + y);
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::abs(s[k] - (c[k] + ffglrender::kSheetGrey * (255 - c[3]) / 255)));
      }
    return worst;
  };
  EXPECT_LE(cellOverGrey(ReadPng(scratch / "warm.png")), 2);  // PNG's straight alpha rounds
  EXPECT_GT(cellOverGrey(ReadPng(scratch / "cold.png")), 20);
}

TEST(ContactSheet, ASheetThatCannotBeMadeFailsWithOneLineAndWritesNothing) {
  kyvitest::ScratchDir scratch;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"--vary", "Gain=0,1", "-o", scratch / "v.mp4"}, "--vary makes one PNG contact sheet: --output must end in .png", 1},
      {{"--vary", "Gain=0,1", "-o", scratch / "s/%03d.png"}, "--vary makes one PNG contact sheet", 1},
      {{"--vary", "Gain=0,1", "--vary", "gain=2", "-o", scratch / "v.png"}, "both --vary options name the parameter Gain", 1},
      {{"--vary", "Gain=0,3", "-o", scratch / "v.png"}, "value 3 for parameter Gain is out of range 0 to 2", 1},
      {{"--vary", "Channel=Red,Purple", "-o", scratch / "v.png"}, "has no option \"Purple\"", 1},
      {{"--vary", "Gain=0,,1"}, "--vary takes NAME=V1,V2,...", 2},
      {{"--vary", "Gain=1", "--vary", "Channel=Red", "--vary", "Gain=2"}, "--vary can be given at most twice", 2},
  };
  for (const Case& c : cases) {
    const kyvitest::CommandResult result = footage::Render(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

}  // namespace
