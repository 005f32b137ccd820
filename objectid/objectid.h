#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/io.h"
#include "common/result.h"

namespace quindle {

inline constexpr int kObjectIdVersionCount = 5;  // game versions 1 to 5
inline constexpr int kObjectSlotCount = 501;     // slots 0 to 500
inline constexpr int kMeshNameCount = 81;        // mesh indices 0 to 80
inline constexpr const char* kObjectIdFileName = "Orvane4Objects.dat";

// The name tables loaded from the object-ID file. Texts hold one character per byte and may
// contain '\0'.
struct ObjectIdTables {
  // objectNames[version - 1][slot]
  std::array<std::array<std::string, kObjectSlotCount>, kObjectIdVersionCount> objectNames;
  std::array<std::string, kMeshNameCount> meshNames;
  // objectValues[version - 1][slot], the four bytes as read
  std::array<std::array<std::uint32_t, kObjectSlotCount>, kObjectIdVersionCount> objectValues{};

  // The name of slot (0..500) for game version (1..5).
  const std::string& ObjectName(int version, int slot) const {
    return objectNames.at(version - 1).at(slot);
  }
};

enum class ObjectIdError {
  CannotOpen,  // the file cannot be opened for reading
  ReadError,   // the sections cannot be read
};

struct ObjectIdFailure {
  ObjectIdError code;
  std::filesystem::path path;  // the path actually used; empty from ReadObjectIDs
  // What went wrong, for the command-line tool's reports, e.g. "section 3, entry 502: slot 501
  // outside 0..500" or "section 1: file ends inside entry 4's name". Sections and entries are
  // counted from 1 here; entry k holds slot k - 1.
  std::string detail;
};

// The loader's exact message: "LoadObjectIDs -> Can't find Orvane4Objects.dat" or
// "Error reading Orvane4Objects.dat".
std::string ObjectIdMessage(ObjectIdError error);

// Loads the object-ID file named by pathText (a single-byte text; relative to the current
// folder). An empty text means the file beside the executable, whose path is then written back
// into pathText. The file is never created or written.
Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> LoadObjectIDs(
    std::string& pathText, const std::filesystem::path& executableDirectory);

// Reads the six sections from an open file, front to back from offset 0. A read that runs past
// the end of the file is a ReadError.
Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> ReadObjectIDs(
    const RandomAccessFile& file);

// Whether the object-ID file gives each object of a game version (1..5) a value.
bool VersionHasValues(int version);

}  // namespace quindle
