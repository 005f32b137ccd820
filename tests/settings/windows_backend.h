#pragma once

// The Windows registry as a backend of the settings tests. Each backend works on stand-ins for
// the seven root keys below a key of its own, HKEY_CURRENT_USER\Software\Quindle test and the
// test's name, made anew for it and removed with it, so that a test never reaches the keys of
// the user who runs it.

#include <optional>
#include <string>

#include "settings/store/export_text.h"
#include "settings/store/registry_content.h"
#include "settings/windows_registry.h"

namespace quindle::testing {

// The key below HKEY_CURRENT_USER that holds a backend's stand-ins. A child process of a death
// test runs the test again from its start and makes the same key anew, so that its own keys,
// which it cannot remove when it exits, are removed with the test's.
class StandInRoots {
 public:
  StandInRoots();
  ~StandInRoots();
  StandInRoots(const StandInRoots&) = delete;
  StandInRoots& operator=(const StandInRoots&) = delete;

  const std::string& key() const { return key_; }

  // The keys and values below the seven stand-ins, each key's values in the order of their
  // case-folded names, since the registry keeps no order of its own that the others keep;
  // nullopt, failing the test, when they cannot be read.
  std::optional<RegistryContent> Read() const;

 private:
  std::string key_;
};

// A store text with the values of each key in the order of their case-folded names.
std::string WithValuesInNameOrder(const std::string& storeText);

struct WindowsBackend {
  static constexpr const char* kName = "Windows";

  StandInRoots standIns;
  WindowsRegistry registry{standIns.key()};
  std::optional<RegistryContent> content;

  std::size_t OpenHandleCount() const { return registry.OpenHandleCount(); }

  // Null, failing the test, when the registry cannot be read.
  const RegistryContent* Content() {
    content = standIns.Read();
    return content ? &*content : nullptr;
  }
  std::string StoreBytes() {
    const RegistryContent* tree = Content();
    return tree != nullptr ? WriteExportText(*tree) : "<unreadable>";
  }
  static std::string AsListed(const std::string& storeText) {
    return WithValuesInNameOrder(storeText);
  }
  void DenyWrites() { registry.DenyWrites(); }
};

}  // namespace quindle::testing
