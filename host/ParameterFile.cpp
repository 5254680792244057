#include "host/ParameterFile.h"

#include "host/HostError.h"
#include "host/PendingFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace ffglhost {
namespace {

// Before a link's text, in place of a value.
constexpr std::string_view kLinkWord = "link ";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) {
    return c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// An option's value as written by FormatParameterFile, else a label, an
// index or (for other types) whatever ParseParameterValue takes.
float ParseValue(const ParameterInfo& p, std::string_view text) {
  if (p.IsOption()) {
    float number = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size())
      for (float element : p.elementValues)
        if (element == number) return element;
  }
  return ParseParameterValue(p, text);
}

}  // namespace

// A value one step above 1/3 keeps the digits that tell it apart.
std::string ExactText(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

const ParameterInfo* FindParameterIn(const std::vector<ParameterInfo>& table, std::string_view name) {
  for (const ParameterInfo& p : table)
    if (p.name == name) return &p;
  for (const ParameterInfo& p : table)
    if (SameName(p.name, name) || SameName(p.displayName, name)) return &p;
  return nullptr;
}

std::string FormatParameterFile(const std::vector<ParameterInfo>& table, const std::vector<float>& values,
                                std::string_view heading, const std::vector<SoundLink>& links) {
  if (values.size() != table.size())
    throw HostError("cannot write a parameter file: " + std::to_string(values.size()) + " values for " +
                    std::to_string(table.size()) + " parameters");
  std::ostringstream out;
  std::istringstream lines{std::string(heading)};
  for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
  out << "# One parameter a line: NAME = VALUE. Options may also be set by their label.\n";
  if (!links.empty()) out << "# NAME = link FEATURE:LO..HI[:attack=MS,release=MS] follows the sound instead.\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ParameterInfo& p = table[i];
    if (p.IsText()) {
      out << "# " << p.name << ": a " << p.TypeName() << " parameter, which this file cannot hold\n";
      continue;
    }
    if (const auto link = std::find_if(links.begin(), links.end(), [&](const SoundLink& l) { return l.index == p.index; });
        link != links.end()) {
      out << p.name << " = " << kLinkWord << link->Text() << "\n";
      continue;
    }
    out << p.name << " = " << ExactText(values[i]);
    if (p.IsOption())
      if (const auto element = p.ElementFor(values[i]); element && p.elementValues[*element] == values[i])
        out << "  # " << p.labels[*element];
    out << "\n";
  }
  return out.str();
}

void SaveParameterFile(const std::string& path, const std::vector<ParameterInfo>& table, const std::vector<float>& values,
                       std::string_view heading, const std::vector<SoundLink>& links) {
  PendingFile file(path);
  SaveParameterFile(file, table, values, heading, links);
}

void SaveParameterFile(PendingFile& file, const std::vector<ParameterInfo>& table, const std::vector<float>& values,
                       std::string_view heading, const std::vector<SoundLink>& links) {
  const std::string text = FormatParameterFile(table, values, heading, links);
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size())
    throw HostError("cannot write " + file.FinalPath() + ": " + std::strerror(errno));
  file.Commit();
}

std::vector<ParameterFileEntry> ParseParameterFile(std::string_view text, const std::string& fileName,
                                                   const std::vector<ParameterInfo>& table) {
  std::vector<ParameterFileEntry> entries;
  std::map<FFUInt32, int> seenAt;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto fail = [&](const std::string& message) {
      return HostError(fileName + ":" + std::to_string(lineNumber) + ": " + message);
    };
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw fail("expected NAME = VALUE, not \"" + std::string(line) + "\"");
    const std::string_view name = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    if (name.empty() || value.empty()) throw fail("expected NAME = VALUE, not \"" + std::string(line) + "\"");
    const ParameterInfo* p = FindParameterIn(table, name);
    if (!p) throw fail("unknown parameter \"" + std::string(name) + "\"");
    if (const auto seen = seenAt.find(p->index); seen != seenAt.end())
      throw fail("parameter " + p->name + " is set already on line " + std::to_string(seen->second));
    seenAt[p->index] = lineNumber;
    try {
      if (value.rfind(kLinkWord, 0) == 0)
        entries.push_back({p->index, p->name, 0.0f, lineNumber, ParseSoundLinkFor(*p, Trim(value.substr(kLinkWord.size())))});
      else
        entries.push_back({p->index, p->name, ParseValue(*p, value), lineNumber, std::nullopt});
    } catch (const HostError& error) {
      throw fail(error.what());
    }
  }
  return entries;
}

std::vector<ParameterFileEntry> LoadParameterFile(const std::string& path, const std::vector<ParameterInfo>& table) {
  // A folder opens as a stream that reads nothing; it must not pass for an
  // empty file.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw HostError("cannot read the parameter file " + path + ": it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("cannot read the parameter file " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw HostError("cannot read the parameter file " + path);
  return ParseParameterFile(text.str(), path, table);
}

}  // namespace ffglhost
