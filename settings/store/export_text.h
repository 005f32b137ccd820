#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"
#include "settings/store/registry_content.h"

// The registry store's file: the registry export text, in UTF-8, that a user can read and edit.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Osmarin]
//   "OrvaneObjIDFile"="/home/ana/Orvane4Objects.dat"
//
//   [HKEY_LOCAL_MACHINE\Software\Osmarin\Kestrova]
//   "DestWADFolder"=hex(1):43,3a,5c
//
// A key's line gives its full path from its root key; its values follow. A REG_SZ value whose
// data is a text without zero bytes or line feeds, followed by exactly one terminating zero, is
// written as a quoted text ("\\" and "\"" escaped). Every other value is written as hex(N): and
// its exact bytes, N its type in hex; long lines go on after ",\" on lines indented by two
// blanks. "@" names the default value (empty name). Every key below a root key has its line,
// values or not; a root key has one only when it holds values or comment lines. Lines that begin
// with ";" are comments, kept where they stand (see ParseExportText).
namespace quindle {

enum class ExportTextError {
  MissingHeader,       // the first line is not REGEDIT4
  NotWindows1252,      // invalid UTF-8, or a character outside Windows-1252
  UnterminatedKey,     // a key line without its closing bracket
  UnknownRootKey,      // a key path that does not begin with one of the seven root keys
  BadKeyName,          // an empty name in a key path
  ValueOutsideKey,     // a value line before the first key line
  UnterminatedText,    // a quoted name or text without its closing quote
  UnknownEscape,       // a backslash in quotes followed by other than \ or "
  MissingEquals,       // no = after the value name
  UnknownData,         // data that is neither a quoted text nor hex(N):, hex: or dword:
  BadType,             // N of hex(N) is not 1 to 8 hex digits followed by ")"
  BadHexByte,          // an item of a hex list that is not two hex digits
  BadDword,            // dword: not followed by exactly eight hex digits
  TrailingCharacters,  // more after a quoted text
  UnfinishedHex,       // a hex list continued past the end of the file
  UnrecognisedLine,    // any other line
};

struct ExportTextFailure {
  ExportTextError error;
  std::size_t line;  // counted from 1
};

// "line 7: a key line without its closing bracket" and the like.
std::string DescribeExportTextFailure(const ExportTextFailure& failure);

// The registry that a store file holds. An empty file holds an empty registry; the last line
// may lack its line feed, and lines may end in a carriage return. Blanks, tabs and carriage
// returns at the end of a line, and lines of blanks, mean nothing. A line whose first character
// other than a blank is ";" is a comment: it is kept byte for byte, whatever characters it holds,
// with the key or value line that follows it, and written back before that line. Comments that a
// blank line parts from the first key line are the file's own and follow the REGEDIT4 line; those
// after the last key or value line end it. A key that appears twice gathers the values and comments
// of both; a value that appears twice keeps its later data.
Result<RegistryContent, ExportTextFailure> ParseExportText(std::string_view utf8);

// The store file text of a registry, in UTF-8, ending with a line feed; its comment lines as
// they were read, each before the key or value line that it was read before.
std::string WriteExportText(const RegistryContent& content);

}  // namespace quindle
