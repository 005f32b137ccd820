#pragma once

#include "settings/store/registry_operations.h"

namespace quindle {

// A registry held in memory only, for tests: it starts empty and goes with the object.
class MemoryRegistry final : public RegistryOperations {
 public:
  // From now on every change is refused with ERROR_ACCESS_DENIED, as in a store that cannot be
  // written; reads go on.
  void DenyWrites() { writesDenied_ = true; }

  const RegistryContent& content() const { return content_; }

 protected:
  Result<const RegistryContent*, LONG> CurrentContent() override { return &content_; }
  LONG CheckWritable() override;
  LONG ApplyChange(const Change& change) override;

 private:
  RegistryContent content_;
  bool writesDenied_ = false;
};

}  // namespace quindle
