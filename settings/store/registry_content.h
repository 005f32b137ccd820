#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/io.h"
#include "settings/registry_api.h"

// The content of a registry: the seven root keys, each a tree of keys holding named values.
// Names keep the letter case they were created with and are matched regardless of it
// (Windows-1252 case folding).
namespace quindle {

// Comment lines of a hand-edited store file, byte for byte as they stand in the file (its
// UTF-8, or whatever else an editor put there), kept with what follows them so that they are
// written back where they stood.
using CommentLines = std::vector<std::string>;

struct RegistryValue {
  std::string name;  // empty for the key's default value
  std::uint32_t type = 0;
  Bytes data;
  CommentLines comments;  // the comment lines before the value's line
};

// Whether a text can be a key or value name: key and value names travel as zero-terminated
// texts at the platform and sit on one line of the store file, so they hold no zero byte and
// no line feed.
bool IsStorableName(std::string_view name);

// Gives a value's data to a caller of RegQueryValueExA: copies it into data, when given, only
// where *size says that it fits, else sets *size to what it needs and gives ERROR_MORE_DATA;
// sets *size to the data's size where it succeeds.
LONG GiveValueData(const Bytes& value, std::uint8_t* data, std::uint32_t* size);

class RegistryKey {
 public:
  explicit RegistryKey(std::string name) : name_(std::move(name)) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  const std::string& name() const { return name_; }

  // Values in the order they were created.
  const std::vector<RegistryValue>& values() const { return values_; }
  const RegistryValue* FindValue(std::string_view name) const;
  // Creates the value, or replaces the type and data of the one that matches name; that one
  // keeps the letter case of its name and its comment lines.
  RegistryValue& SetValue(std::string_view name, std::uint32_t type, Bytes data);

  // The comment lines before the key's line.
  const CommentLines& comments() const { return comments_; }
  void AddComments(const CommentLines& lines);

  // Sub-keys in the order of their case-folded names.
  std::vector<const RegistryKey*> SubKeys() const;
  const RegistryKey* FindSubKey(std::string_view name) const;
  // The sub-key that matches name, created first when there is none; created tells which.
  RegistryKey& SubKey(std::string_view name, bool& created);

 private:
  std::string name_;
  CommentLines comments_;
  std::vector<RegistryValue> values_;
  std::unordered_map<std::string, std::size_t> valueIndexByFoldedName_;
  std::map<std::string, std::unique_ptr<RegistryKey>> subKeysByFoldedName_;
};

// The names of a key below its root key: a sub-key text split at its backslashes.
using KeyPath = std::vector<std::string>;

// How many keys deep a path may go below its root key, as on the platform; it also bounds the
// recursion over a content read from a file.
inline constexpr std::size_t kMaxKeyDepth = 512;

// The path that a sub-key text names; empty text names the root key itself. nullopt when a name
// on the path is empty (a leading, trailing or doubled backslash) or not storable, or when the
// path is deeper than kMaxKeyDepth.
std::optional<KeyPath> SplitKeyPath(std::string_view subKey);

class RegistryContent {
 public:
  RegistryContent();
  RegistryContent(const RegistryContent&) = delete;
  RegistryContent& operator=(const RegistryContent&) = delete;
  RegistryContent(RegistryContent&&) = default;
  RegistryContent& operator=(RegistryContent&&) = default;

  // The root key for one of the seven predefined values; null for any other value.
  const RegistryKey* Root(HKEY root) const;
  RegistryKey* Root(HKEY root);

  const RegistryKey* Find(HKEY root, const KeyPath& path) const;
  RegistryKey* Find(HKEY root, const KeyPath& path);
  // The key at path, creating every missing key along it; created tells whether any was.
  // Null only for a root value outside the seven.
  RegistryKey* Create(HKEY root, const KeyPath& path, bool& created);

  // The comment lines before every key and value, and those after them.
  const CommentLines& openingComments() const { return openingComments_; }
  const CommentLines& closingComments() const { return closingComments_; }
  void AddOpeningComments(const CommentLines& lines);
  void AddClosingComments(const CommentLines& lines);

 private:
  // In the order of kPredefinedRootKeys.
  std::vector<std::unique_ptr<RegistryKey>> roots_;
  CommentLines openingComments_;
  CommentLines closingComments_;
};

// Calls visit with each key that the content shows, and its full path from its root key name
// ("HKEY_CURRENT_USER\\Software"), in the order of the store file: root keys in the order of
// their values, each followed by its sub-keys depth first. Every key below a root key is shown,
// values or not; a root key only when it holds values or comment lines.
void ForEachShownKey(
    const RegistryContent& content,
    const std::function<void(const std::string& path, const RegistryKey& key)>& visit);

}  // namespace quindle
