/*
 * Prints the plugin's identity line, then its parameters as aligned text columns. Each parameter
 * becomes a row of strings from Row, and the meaning from this host's parameter notes is slotted
 * in before the labels. Every row is built before any is printed, because each column is padded to
 * its widest cell across all rows.
 */
#include "host/render/ParameterList.h"

#include "host/ParameterNotes.h"
#include "host/PluginLibrary.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace ffglrender {
namespace {

std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Text parameters show no default. An option shows the label of the element its default value maps
// to, and falls back to the plain number when there is no such element or the element lies past
// the labels.
std::string Default(const ffglhost::ParameterInfo& p) {
  if (p.IsText()) return "";
  if (p.IsOption())
    if (const auto element = p.ElementFor(p.defaultValue); element && *element < p.labels.size()) return p.labels[*element];
  return Number(p.defaultValue);
}

std::string Labels(const ffglhost::ParameterInfo& p) {
  std::string text;
  // The " | " separator goes in only once the text is non-empty, so no labels give an empty cell.
  for (const std::string& label : p.labels) text += (text.empty() ? "" : " | ") + label;
  return text;
}

std::vector<std::string> Row(const ffglhost::ParameterInfo& p, const ffglhost::ParameterNote* note) {
  // Text parameters have no numeric range. A note's unit, when it has one, follows the range after
  // a space, as in "0 to 1" plus the unit.
  std::string range = p.IsText() ? "" : Number(p.min) + " to " + Number(p.max);
  if (note && !note->unit.empty()) range += " " + std::string(note->unit);
  return {std::to_string(p.index), p.name, p.displayName, p.TypeName() + (p.visible ? "" : " (hidden)"), range,
          Default(p), Labels(p)};
}

}  // namespace

void PrintParameterTable(const ffglhost::PluginLibrary& library, std::ostream& out) {
  const ffglhost::PluginIdentity& id = library.Identity();
  out << id.name << " (" << id.uniqueId << "), FFGL " << id.apiMajor << "." << id.apiMinor << ", version "
      << id.versionMajor << "." << id.versionMinor << ", " << library.Parameters().size() << " parameters\n";
  std::vector<std::vector<std::string>> rows = {{"#", "name", "display name", "type", "range", "default", "options"}};
  bool anyNote = false;
  for (const ffglhost::ParameterInfo& p : library.Parameters()) {
    const ffglhost::ParameterNote* note = ffglhost::FindParameterNote(id.uniqueId, p.name);
    rows.push_back(Row(p, note));
    // Before the labels, which can run long.
    rows.back().insert(rows.back().end() - 1, note ? std::string(note->meaning) : "");
    anyNote = anyNote || note;
  }
  // Plugins this host knows nothing about get no empty column.
  if (anyNote) rows[0].insert(rows[0].end() - 1, "what it does");
  else
    for (std::size_t r = 1; r < rows.size(); ++r) rows[r].erase(rows[r].end() - 2);
  // By now the header and every data row have the same number of cells: eight when some parameter
  // had a note, seven when the meaning column was removed.
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Each cell but the last is padded to its column width plus two spaces of gap. Trailing
      // spaces are then trimmed off the line.
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
}

}  // namespace ffglrender
