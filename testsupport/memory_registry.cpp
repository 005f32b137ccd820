/*
 * Runs each change straight on the content in memory unless writes are denied; nothing is saved,
 * so the changed flag is dropped.
 */
#include "testsupport/memory_registry.h"

namespace quindle {

LONG MemoryRegistry::CheckWritable() { return writesDenied_ ? ERROR_ACCESS_DENIED : ERROR_SUCCESS; }

LONG MemoryRegistry::ApplyChange(const Change& change) {
  if (const LONG writable = CheckWritable(); writable != ERROR_SUCCESS) return writable;
  bool changed = false;
  return change(content_, changed);
}

}  // namespace quindle
