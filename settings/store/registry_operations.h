#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>

#include "common/result.h"
#include "settings/registry_api.h"
#include "settings/store/registry_content.h"

namespace quindle {

// The five registry operations over a RegistryContent that a backend keeps somewhere: handles,
// access rights and the operations' results live here, the content and its keeping in the
// backend. A handle names a key path, not a key object, so every operation finds its key in the
// content as it is at that moment.
class RegistryOperations : public RegistryApi {
 public:
  LONG RegOpenKeyExA(HKEY root, const std::string& subKey, std::uint32_t options, REGSAM access,
                     HKEY* key) override;
  LONG RegQueryValueExA(HKEY key, const std::string& valueName, std::uint32_t* reserved,
                        std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) override;
  LONG RegSetValueExA(HKEY key, const std::string& valueName, std::uint32_t reserved,
                      std::uint32_t type, const std::uint8_t* data, std::uint32_t size) override;
  LONG RegCloseKey(HKEY key) override;

  // Handles given out and not yet closed.
  std::size_t OpenHandleCount() const { return handles_.size(); }

 protected:
  // A change to the content: gives ERROR_SUCCESS, setting changed when it changed anything, or
  // an error code, having changed nothing.
  using Change = std::function<LONG(RegistryContent& content, bool& changed)>;

  // The content as it is now, or the code of why it cannot be read.
  virtual Result<const RegistryContent*, LONG> CurrentContent() = 0;
  // ERROR_SUCCESS when a change could be kept now, else why not (ERROR_ACCESS_DENIED).
  virtual LONG CheckWritable() = 0;
  // Applies change to the content as it is now and keeps the result. Refuses, changing nothing,
  // where CheckWritable would, even for a change that turns out to change nothing.
  virtual LONG ApplyChange(const Change& change) = 0;

 private:
  struct OpenKey {
    HKEY root;
    KeyPath path;
    REGSAM access;
  };

  // The key that a handle names; a predefined root key is always open, with every right.
  std::optional<OpenKey> Resolve(HKEY key) const;
  HKEY AddHandle(OpenKey key);

  std::unordered_map<HKEY, OpenKey> handles_;
  HKEY nextHandle_ = 1;
};

}  // namespace quindle
