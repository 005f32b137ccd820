// Reads any bytes as an object-ID file. Reading must end without a crash, undefined behaviour
// or an allocation that the input cannot back, and what it gives must hold together.
#include <cstdint>

#include "common/io.h"
#include "common/text.h"
#include "fuzz/check.h"
#include "objectid/objectid.h"

using quindle::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quindle::MemoryFile file(quindle::Bytes(data, data + size));
  auto read = quindle::ReadObjectIDs(file);
  if (!read) {
    Check(read.error().code == quindle::ObjectIdError::ReadError);
    Check(!read.error().detail.empty());
    return 0;
  }
  const quindle::ObjectIdTables& tables = *read.value();
  // Every character of an object name comes from a byte of the input.
  std::size_t nameBytes = 0;
  for (const auto& column : tables.objectNames) {
    for (const std::string& name : column) nameBytes += name.size();
  }
  Check(nameBytes <= size);
  // The version-3 column holds upper-cased names only.
  for (const std::string& name : tables.objectNames[3 - 1])
    Check(quindle::UpperCaseText(name) == name);
  return 0;
}
