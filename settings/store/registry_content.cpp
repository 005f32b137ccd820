/*
 * Holds the registry in memory as trees of keys under a fixed set of roots, and finds keys and
 * values by case-folded name. SplitKeyPath turns a sub-key text into names, which Find and Create
 * then follow one level at a time from a root. Each key owns its sub-keys, so the pointers given
 * out here last no longer than the content. ForEachShownKey walks the same trees and builds the
 * full paths.
 */
#include "settings/store/registry_content.h"

#include <algorithm>
#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

// Lookups and insertions must both fold through here: "Software" and "SOFTWARE" share the map key
// "SOFTWARE", while the spelling first used is kept in the key or value itself.
std::string FoldedName(std::string_view name) { return UpperCaseText(name); }

void VisitKeyAndBelow(
    const std::string& path, const RegistryKey& key, bool isRoot,
    const std::function<void(const std::string& path, const RegistryKey& key)>& visit) {
  // Skipping a bare root does not skip its sub-keys: HKEY_CURRENT_USER without values is passed
  // over, yet HKEY_CURRENT_USER\Software is still visited.
  if (!isRoot || !key.values().empty() || !key.comments().empty()) visit(path, key);
  for (const RegistryKey* subKey : key.SubKeys()) {
    VisitKeyAndBelow(path + '\\' + subKey->name(), *subKey, false, visit);
  }
}

}  // namespace

LONG GiveValueData(const Bytes& value, std::uint8_t* data, std::uint32_t* size) {
  // A value's data never exceeds what RegSetValueExA's 32-bit size can give.
  const auto dataSize = static_cast<std::uint32_t>(value.size());
  // With a 4-byte value and *size 2, nothing is copied, *size becomes 4 and the call gives
  // ERROR_MORE_DATA. Null data asks for the size alone and succeeds. Data without size must be
  // ruled out by the caller, as RegQueryValueExA does, because *size is read here.
  if (data != nullptr && *size < dataSize) {
    *size = dataSize;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) std::copy(value.begin(), value.end(), data);
  if (size != nullptr) *size = dataSize;
  return ERROR_SUCCESS;
}

// An empty name passes, as the default value needs; SplitKeyPath refuses empty key names itself.
bool IsStorableName(std::string_view name) {
  return name.find('\0') == std::string_view::npos && name.find('\n') == std::string_view::npos;
}

// The result points into values_, so adding a value to this key may invalidate it.
const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  const auto found = valueIndexByFoldedName_.find(FoldedName(name));
  return found == valueIndexByFoldedName_.end() ? nullptr : &values_[found->second];
}

RegistryValue& RegistryKey::SetValue(std::string_view name, std::uint32_t type, Bytes data) {
  // values_.size() is the position that the new value is about to take. The stored indexes hold
  // because values are only appended; removing or reordering them would require rebuilding the
  // map.
  const auto [slot, inserted] = valueIndexByFoldedName_.emplace(FoldedName(name), values_.size());
  if (inserted) {
    return values_.emplace_back(RegistryValue{std::string(name), type, std::move(data), {}});
  }
  RegistryValue& existing = values_[slot->second];
  existing.type = type;
  existing.data = std::move(data);
  return existing;
}

void RegistryKey::AddComments(const CommentLines& lines) {
  comments_.insert(comments_.end(), lines.begin(), lines.end());
}

std::vector<const RegistryKey*> RegistryKey::SubKeys() const {
  std::vector<const RegistryKey*> keys;
  keys.reserve(subKeysByFoldedName_.size());
  // The map keeps ownership; the list holds plain pointers.
  for (const auto& [folded, key] : subKeysByFoldedName_) keys.push_back(key.get());
  return keys;
}

const RegistryKey* RegistryKey::FindSubKey(std::string_view name) const {
  const auto found = subKeysByFoldedName_.find(FoldedName(name));
  return found == subKeysByFoldedName_.end() ? nullptr : found->second.get();
}

RegistryKey& RegistryKey::SubKey(std::string_view name, bool& created) {
  // Indexing the map adds a null slot when the name is missing, so null means that the key must be
  // made. Keys sit behind unique_ptr, so their addresses stay put as siblings are added.
  auto& slot = subKeysByFoldedName_[FoldedName(name)];
  created = slot == nullptr;
  if (created) slot = std::make_unique<RegistryKey>(std::string(name));
  return *slot;
}

std::optional<KeyPath> SplitKeyPath(std::string_view subKey) {
  KeyPath path;
  if (subKey.empty()) return path;
  while (true) {
    const std::size_t separator = subKey.find('\\');
    const std::string_view name = subKey.substr(0, separator);
    // "Software\" fails here on its second round, where the rest is empty. The depth is tested
    // before the name is added, so 512 names pass and a 513th is refused.
    if (name.empty() || !IsStorableName(name) || path.size() == kMaxKeyDepth) return std::nullopt;
    path.emplace_back(name);
    if (separator == std::string_view::npos) return path;
    subKey.remove_prefix(separator + 1);
  }
}

RegistryContent::RegistryContent() {
  // RootIndex is used as the position in roots_, so the order of this loop matters.
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    roots_.push_back(std::make_unique<RegistryKey>(std::string(root.name)));
  }
}

const RegistryKey* RegistryContent::Root(HKEY root) const {
  return IsPredefinedRootKey(root) ? roots_[RootIndex(root)].get() : nullptr;
}

RegistryKey* RegistryContent::Root(HKEY root) {
  return IsPredefinedRootKey(root) ? roots_[RootIndex(root)].get() : nullptr;
}

const RegistryKey* RegistryContent::Find(HKEY root, const KeyPath& path) const {
  const RegistryKey* key = Root(root);
  // An unknown root or a missing key leaves key null and ends the walk; an empty path gives the
  // root.
  for (auto name = path.begin(); key != nullptr && name != path.end(); ++name) {
    key = key->FindSubKey(*name);
  }
  return key;
}

RegistryKey* RegistryContent::Find(HKEY root, const KeyPath& path) {
  // Casting const away is allowed because this overload runs on a non-const content.
  return const_cast<RegistryKey*>(std::as_const(*this).Find(root, path));
}

RegistryKey* RegistryContent::Create(HKEY root, const KeyPath& path, bool& created) {
  // Set first, so that an unknown root or an empty path reports nothing created.
  created = false;
  RegistryKey* key = Root(root);
  if (key == nullptr) return nullptr;
  for (const std::string& name : path) {
    bool made = false;
    key = &key->SubKey(name, made);
    // One new key anywhere along the path is enough: with "A" present and "B" not, "A\B" gives
    // true.
    created = created || made;
  }
  return key;
}

void RegistryContent::AddOpeningComments(const CommentLines& lines) {
  openingComments_.insert(openingComments_.end(), lines.begin(), lines.end());
}

void RegistryContent::AddClosingComments(const CommentLines& lines) {
  closingComments_.insert(closingComments_.end(), lines.begin(), lines.end());
}

void ForEachShownKey(
    const RegistryContent& content,
    const std::function<void(const std::string& path, const RegistryKey& key)>& visit) {
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    // Root cannot give null here, since the values come from the predefined table itself.
    VisitKeyAndBelow(std::string(root.name), *content.Root(root.key), true, visit);
  }
}

}  // namespace quindle
