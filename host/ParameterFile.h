// Parameter files: every parameter of an instance as plain text a person can
// read and edit, one per line, and such a file read back. Saving and then
// loading gives back exactly the same values (each float is written as the
// shortest decimal that reads back as exactly that float), so a render from
// a loaded file matches the render that saved it bit for bit.
//
//   # comments and blank lines are ignored
//   Gain = 0.75
//   Channel = 2          # Green   (options: the label follows as a comment)
//   Height = link low:0.2..0.9:attack=10,release=250   (follows the sound)
//
// When reading, a value is a number; an option also takes its label or,
// when no element has that exact value, its element index; a boolean also
// takes true/false/on/off. Names match a parameter's name or display name,
// ignoring case and treating "_" and " " alike. Independent of any one
// command, so every host of this project can share it.
#pragma once

#include "host/ParameterInfo.h"
#include "host/PendingFile.h"
#include "host/SoundLink.h"

#include <string>
#include <string_view>
#include <vector>

namespace ffglhost {

// One line of a parameter file that set a value.
struct ParameterFileEntry {
  FFUInt32 index = 0;
  std::string name;  // the parameter's own name
  float value = 0.0f;
  int line = 0;
  std::optional<SoundLink> link;  // a "link ..." line: the value is left alone
};

// The shortest text that reads back as exactly this float: 0.6 stays 0.6.
std::string ExactText(float value);

// The parameter a user's name means in `table`, or null.
const ParameterInfo* FindParameterIn(const std::vector<ParameterInfo>& table, std::string_view name);

// The file's text: `heading` (each line becomes a comment), then one line
// per parameter of `table` with values[i] for table[i], or its link to the
// sound when `links` has one. Text and file parameters, which a host cannot
// set by number, are listed as comments. Throws HostError when the sizes
// differ.
std::string FormatParameterFile(const std::vector<ParameterInfo>& table, const std::vector<float>& values,
                                std::string_view heading, const std::vector<SoundLink>& links = {});

// The same written to `path` whole or not at all (through a temporary file
// renamed when complete). Throws HostError when it cannot be written.
void SaveParameterFile(const std::string& path, const std::vector<ParameterInfo>& table,
                       const std::vector<float>& values, std::string_view heading,
                       const std::vector<SoundLink>& links = {});
// The same into a pending file made earlier (so that an unwritable path
// failed before the work whose values it keeps), committed here. Throws
// HostError.
void SaveParameterFile(PendingFile& file, const std::vector<ParameterInfo>& table, const std::vector<float>& values,
                       std::string_view heading, const std::vector<SoundLink>& links = {});

// Reads the settings of a file's text, in file order. Throws
// HostError "FILE:LINE: message" for a line that is not
// NAME = VALUE, an unknown parameter, a value the parameter cannot take
// (not a number, no such option, out of range), a link that cannot be (see
// ParseSoundLinkFor) or a parameter set twice.
std::vector<ParameterFileEntry> ParseParameterFile(std::string_view text, const std::string& fileName,
                                                   const std::vector<ParameterInfo>& table);

// The same from a file. Throws HostError also when it cannot be read.
std::vector<ParameterFileEntry> LoadParameterFile(const std::string& path,
                                                  const std::vector<ParameterInfo>& table);

}  // namespace ffglhost
