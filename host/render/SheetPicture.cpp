/*
 * Turns one or two varied parameters into labelled contact-sheet cells, picks the grid's column
 * count, and composes the rendered cell images into one opaque 8-bit picture. SheetCells and
 * SheetColumns read the same variations, so the cell order and the column count agree.
 * ComposeSheet then lays the cells out row by row, each over grey with a dark label strip beneath
 * it.
 */
#include "host/render/SheetPicture.h"

#include "host/render/BitmapFont.h"

#include <algorithm>
#include <cmath>

namespace ffglrender {
namespace {

int LabelScale(int cellWidth) { return cellWidth >= 480 ? 2 : 1; }

std::uint8_t OverGrey(std::uint8_t colour, std::uint8_t alpha) {
  // Composites a premultiplied channel over kSheetGrey as colour + grey*(255-alpha)/255, rounded.
  // Alpha 0 with colour 0 gives 64, and alpha 255 leaves the colour unchanged.
  return static_cast<std::uint8_t>(colour + (kSheetGrey * (255 - alpha) + 127) / 255);
}

}  // namespace

std::vector<SheetCell> SheetCells(const std::vector<Variation>& variations) {
  std::vector<SheetCell> cells;
  if (variations.empty()) return cells;
  const auto text = [](const Variation& v, const std::string& value) { return v.name + "=" + value; };
  const Variation& across = variations[0];
  if (variations.size() == 1) {
    for (const std::string& value : across.values) cells.push_back({{{across.name, value, std::nullopt}}, text(across, value)});
    return cells;
  }
  const Variation& down = variations[1];
  // The second variation's values make the rows. With a,b across and x,y down, the cells run a-x,
  // b-x, a-y, b-y.
  for (const std::string& row : down.values)
    for (const std::string& column : across.values)
      cells.push_back({{{across.name, column, std::nullopt}, {down.name, row, std::nullopt}},
                       text(across, column) + "  " + text(down, row)});
  return cells;
}

int SheetColumns(const std::vector<Variation>& variations) {
  if (variations.empty()) return 1;
  const int count = static_cast<int>(variations[0].values.size());
  if (variations.size() > 1 || count <= 4) return count;
  // A single variation with more than four values becomes a near-square grid: 10 values give
  // ceil(sqrt 10) = 4 columns.
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
}

int LabelStripHeight(int cellWidth) {
  const int scale = LabelScale(cellWidth);
  return kGlyphHeight * scale + 6 * scale;
}

ffglhost::Image ComposeSheet(const std::vector<ffglhost::Image>& cells, const std::vector<std::string>& labels, int columns) {
  if (cells.empty()) return {};
  const int width = cells[0].width, height = cells[0].height;
  const int strip = LabelStripHeight(width), scale = LabelScale(width);
  // Clamps the column count to between 1 and the cell count, so a large request never leaves empty
  // columns on the right.
  columns = std::max(1, std::min(columns, static_cast<int>(cells.size())));
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  const int sheetWidth = columns * (width + kGutter) + kGutter, sheetHeight = rows * (height + strip + kGutter) + kGutter;
  ffglhost::Image sheet(sheetWidth, sheetHeight, ffglhost::Rgba8{0, 0, 0, 255});
  ffglhost::Image cell8;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int left = kGutter + static_cast<int>(i) % columns * (width + kGutter);
    const int top = kGutter + static_cast<int>(i) / columns * (height + strip + kGutter);
    ffglhost::ChangeDepth(cells[i], ffglhost::SampleDepth::k8, cell8);
    // Rows are stored bottom first: the cell's top row is its last.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const ffglhost::Rgba8 c = cell8.At(x, y);
        // y counts from the cell's bottom row. top+height-1-y is that row's distance from the
        // sheet's top, which is then flipped into the sheet's bottom-first rows.
        sheet.Set(left + x, sheetHeight - 1 - (top + height - 1 - y),
                  {OverGrey(c[0], c[3]), OverGrey(c[1], c[3]), OverGrey(c[2], c[3]), 255});
      }
    for (int y = 0; y < strip; ++y)
      for (int x = 0; x < width; ++x)
        sheet.Set(left + x, sheetHeight - 1 - (top + height + y), {kStripGrey, kStripGrey, kStripGrey, 255});
    std::string label = i < labels.size() ? labels[i] : std::string();
    // Counts the glyph advances that fit in the cell width, less a 2*scale margin each side, with
    // one scale added back. A negative result becomes zero, which leaves the label empty.
    const std::size_t fits = static_cast<std::size_t>(std::max(0, (width - 4 * scale + scale) / (kGlyphAdvance * scale)));
    if (label.size() > fits) label.resize(fits);
    DrawText(sheet, left + 2 * scale, top + height + 3 * scale, label, scale, {kLabelGrey, kLabelGrey, kLabelGrey, 255});
  }
  return sheet;
}

}  // namespace ffglrender
