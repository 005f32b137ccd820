#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "settings/registry_api.h"

namespace quindle {

// Registry access through text paths such as "HKEY_LOCAL_MACHINE\Software\Osmarin". Failures
// are quiet: reads give "Err", and LastRegStatus() holds the code of the latest registry call.
// Not reentrant: the operations share working state.
class RegisterMod {
 public:
  // Shows the message for a malformed path, "Incorrect Format:\n\n" and the path, in a modal
  // box titled "Quindle"; returns when the user has dismissed it.
  using MessageHandler = std::function<void(const std::string& text)>;

  // The buffer that ReadRegString reads into, in bytes: it reads back a text of at most one
  // byte less, with its terminating zero.
  static constexpr std::uint32_t kReadRegStringSize = 255;

  RegisterMod(RegistryApi& api, MessageHandler showMessage);

  // Replaces a well-formed path by its sub-key and sets root; a malformed one stays as it was
  // and root becomes 0.
  void SplitRegPath(std::string& path, HKEY& root);
  static HKEY RootKeyFromName(const std::string& name);

  std::string ReadRegValue(std::string path, const std::string& valueName);
  std::string ReadRegString(std::string path, const std::string& valueName);
  void CreateRegKey(std::string path);
  void WriteRegString(std::string path, const std::string& valueName, const std::string& data);

  std::int32_t LastRegStatus() const { return lastRegStatus_; }

 private:
  RegistryApi& api_;
  MessageHandler showMessage_;
  // Queries valueName of the open key into buffer_, of dataSize_ bytes; type is the working
  // copy that the query is given.
  void QueryValue(const std::string& valueName, std::uint32_t type);
  // Closes the open key after its last query; whether that query succeeded.
  bool CloseKeyAfterQuery();

  std::int32_t lastRegStatus_ = 0;
  // Working state of the operation in progress.
  HKEY root_ = 0;
  HKEY key_ = 0;
  std::string buffer_;
  std::uint32_t dataSize_ = 0;
};

}  // namespace quindle
