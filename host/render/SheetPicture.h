// The picture of a contact sheet: one cell per value (or pair of values) of
// the varied parameters, in a grid, each over dark grey with its label on a
// strip beneath it, written in the built-in bitmap font.
#pragma once

#include "host/Image.h"
#include "host/render/Options.h"

#include <string>
#include <vector>

namespace ffglrender {

struct SheetCell {
  std::vector<Setting> settings;  // the varied values, as fixed settings
  std::string label;              // "Debris=0.5" or "Debris=0.5  Material=Sparks"
};

// In reading order: the first variation's values along a row, the second's
// down the columns.
std::vector<SheetCell> SheetCells(const std::vector<Variation>& variations);
// Columns of the grid: the first variation's values with two; with one, a
// single row of up to four, else about as many columns as rows.
int SheetColumns(const std::vector<Variation>& variations);

// The grey under the cells and the strip colours, for checking a sheet.
constexpr int kSheetGrey = 64, kStripGrey = 24, kLabelGrey = 235, kGutter = 2;
// Height of the label strip under a cell `cellWidth` wide.
int LabelStripHeight(int cellWidth);

// An opaque 8-bit sheet of `cells` (premultiplied, all of one size and
// depth) in `columns` columns, labelled with `labels` (one per cell; a
// label too long for its cell is cut short). The top-left cell sits at
// (kGutter, kGutter) from the sheet's top-left corner.
ffglhost::Image ComposeSheet(const std::vector<ffglhost::Image>& cells, const std::vector<std::string>& labels, int columns);

}  // namespace ffglrender
