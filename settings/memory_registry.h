#pragma once

#include "settings/tree_registry.h"

namespace quindle {

// A registry held in memory only, for tests: it starts empty and goes with the object.
class MemoryRegistry final : public TreeRegistry {
 public:
  // From now on every change is refused with ERROR_ACCESS_DENIED, as in a store that cannot be
  // written; reads go on.
  void DenyWrites() { writesDenied_ = true; }

  const RegistryTree& content() const { return tree_; }

 protected:
  Result<const RegistryTree*, LONG> CurrentContent() override { return &tree_; }
  LONG CheckWritable() override;
  LONG ApplyChange(const Change& change) override;

 private:
  RegistryTree tree_;
  bool writesDenied_ = false;
};

}  // namespace quindle
