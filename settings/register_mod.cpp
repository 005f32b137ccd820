#include "settings/register_mod.h"

namespace quindle {
namespace {

constexpr std::string_view kRootKeyPrefix = "HKEY_";
constexpr std::string_view kFormatMessage = "Incorrect Format:\n\n";
constexpr char kPathSeparator = '\\';
constexpr std::string_view kFailureText = "Err";

// The types that the reads pass in, whose returned values are not looked at.
constexpr std::uint32_t kReadRegValueType = REG_BINARY;
constexpr std::uint32_t kReadRegStringType = REG_SZ;

}  // namespace

RegisterMod::RegisterMod(RegistryApi& api, MessageHandler showMessage)
    : api_(api), showMessage_(std::move(showMessage)) {}

void RegisterMod::SplitRegPath(std::string& path, HKEY& root) {
  if (path.compare(0, kRootKeyPrefix.size(), kRootKeyPrefix) != 0 ||
      path.back() == kPathSeparator) {
    if (showMessage_) showMessage_(std::string(kFormatMessage) + path);
    root = 0;
    return;
  }
  const std::size_t separator = path.find(kPathSeparator);
  if (separator == std::string::npos) {
    root = RootKeyFromName(path);
    path.clear();
  } else {
    root = RootKeyFromName(path.substr(0, separator));
    path.erase(0, separator + 1);
  }
}

HKEY RegisterMod::RootKeyFromName(const std::string& name) {
  return RootKeyNamed(name, RootNameCase::Exact).value_or(0);
}

std::string RegisterMod::ReadRegValue(std::string path, const std::string& valueName) {
  SplitRegPath(path, root_);
  if (root_ == 0) return {};
  lastRegStatus_ = api_.RegOpenKeyExA(root_, path, 0, KEY_READ, &key_);
  if (lastRegStatus_ != ERROR_SUCCESS) return std::string(kFailureText);

  // The first query only learns the data's size; its code is kept but not tested.
  buffer_.assign(1, ' ');
  dataSize_ = 1;
  QueryValue(valueName, kReadRegValueType);
  buffer_.assign(dataSize_, ' ');
  QueryValue(valueName, kReadRegValueType);
  if (!CloseKeyAfterQuery()) return std::string(kFailureText);
  return buffer_;
}

std::string RegisterMod::ReadRegString(std::string path, const std::string& valueName) {
  SplitRegPath(path, root_);
  if (root_ == 0) return {};
  lastRegStatus_ = api_.RegOpenKeyExA(root_, path, 0, KEY_READ, &key_);
  if (lastRegStatus_ != ERROR_SUCCESS) return std::string(kFailureText);

  buffer_.assign(kReadRegStringSize, ' ');
  dataSize_ = kReadRegStringSize;
  QueryValue(valueName, kReadRegStringType);
  if (!CloseKeyAfterQuery()) return std::string(kFailureText);

  // Blanks go from both ends, then the last character, which for a text stored with its
  // terminating zero is that zero. The reported data size is not used. Where nothing is left
  // after the blanks (a value stored without a terminating zero that is empty or all blanks),
  // the read gives empty text.
  const std::size_t first = buffer_.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = buffer_.find_last_not_of(' ');
  return buffer_.substr(first, last - first);
}

void RegisterMod::QueryValue(const std::string& valueName, std::uint32_t type) {
  lastRegStatus_ = api_.RegQueryValueExA(
      key_, valueName, nullptr, &type, reinterpret_cast<std::uint8_t*>(buffer_.data()), &dataSize_);
}

bool RegisterMod::CloseKeyAfterQuery() {
  const bool queried = lastRegStatus_ == ERROR_SUCCESS;
  lastRegStatus_ = api_.RegCloseKey(key_);
  return queried;
}

void RegisterMod::CreateRegKey(std::string path) {
  SplitRegPath(path, root_);
  if (root_ == 0) return;
  lastRegStatus_ = api_.RegCreateKeyA(root_, path, &key_);
  if (lastRegStatus_ == ERROR_SUCCESS) lastRegStatus_ = api_.RegCloseKey(key_);
}

void RegisterMod::WriteRegString(std::string path, const std::string& valueName,
                                 const std::string& data) {
  SplitRegPath(path, root_);
  if (root_ == 0) return;
  lastRegStatus_ = api_.RegOpenKeyExA(root_, path, 0, KEY_WRITE, &key_);
  if (lastRegStatus_ != ERROR_SUCCESS) return;
  // As many bytes as the text has characters: no terminating zero is stored.
  lastRegStatus_ = api_.RegSetValueExA(key_, valueName, 0, REG_SZ,
                                       reinterpret_cast<const std::uint8_t*>(data.data()),
                                       static_cast<std::uint32_t>(data.size()));
  lastRegStatus_ = api_.RegCloseKey(key_);
}

}  // namespace quindle
