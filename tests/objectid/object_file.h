/*
 * Lets tests keep object files as strings: the characters are copied into Bytes and read through a
 * MemoryFile.
 */
#pragma once

#include <string>

#include "common/io.h"
#include "objectid/objectid.h"

namespace quindle::testing {

inline MemoryFile MemoryFileOf(const std::string& bytes) {
  return MemoryFile(Bytes(bytes.begin(), bytes.end()));
}

inline Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> ReadObjectIdBytes(
    const std::string& bytes) {
  return ReadObjectIDs(MemoryFileOf(bytes));
}

}  // namespace quindle::testing
