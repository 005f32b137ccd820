/*
 * Builds the bytes of object-ID files by appending to one string that only grows, so the order of
 * the calls is the order in the file. The section calls are made of the field calls, and each
 * returns the builder so that they chain. ObjectIdFileBytes lines up a whole file's names and
 * values and writes its six sections through the builder. The builder itself accepts anything; bad
 * content is refused only there, with std::invalid_argument.
 */
#include "testsupport/objectid_builder.h"

#include <stdexcept>

namespace quindle::testing {
namespace {

// Shifts the lowest byte out first, whatever the byte order of the machine: 0x01020304 is appended
// as 04 03 02 01.
void AppendLittleEndian(std::string& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(word >> shift));
}

}  // namespace

ObjectIdFileBuilder& ObjectIdFileBuilder::Count(std::int32_t count) {
  AppendLittleEndian(bytes_, static_cast<std::uint32_t>(count));
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::Length(std::int32_t length) {
  AppendLittleEndian(bytes_, static_cast<std::uint32_t>(length));
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::Name(std::string_view text) {
  // The length counts bytes and no terminator follows, so a '\0' inside text is kept and counted.
  Length(static_cast<std::int32_t>(text.size()));
  return Raw(text);
}

ObjectIdFileBuilder& ObjectIdFileBuilder::Value(std::uint32_t value) {
  AppendLittleEndian(bytes_, value);
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::Raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::NameSection(const std::vector<std::string>& names) {
  Count(static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) Name(name);
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::ValueSection(
    const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  Count(static_cast<std::int32_t>(entries.size()));
  // The pair {"c", 1} takes nine bytes: the length 1 in four, the letter, then the value 1 in
  // four.
  for (const auto& [name, value] : entries) Name(name).Value(value);
  return *this;
}

ObjectIdFileBuilder& ObjectIdFileBuilder::EmptySections(int sectionCount) {
  for (int i = 0; i < sectionCount; ++i) Count(0);
  return *this;
}

std::string ObjectIdFileBytes(const ObjectIdFileContent& content) {
  // Version 4's section is written from its names alone, so values given for it would be lost
  // without this check.
  if (!content.objectValues[4 - 1].empty()) {
    throw std::invalid_argument("the object-ID file holds no values for version 4");
  }
  // Pairs names and values by index, with the names deciding the count: three names and the values
  // 7 and 8 give 7, 8 and 0. Surplus values have no name to follow, so they throw.
  const auto valueSection = [&content](int version) {
    const auto& names = content.objectNames[version - 1];
    const auto& values = content.objectValues[version - 1];
    if (values.size() > names.size()) {
      throw std::invalid_argument("more object values than names for version " +
                                  std::to_string(version));
    }
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
      entries.emplace_back(names[i], i < values.size() ? values[i] : 0);
    }
    return entries;
  };
  // File order: version 4, the mesh names, then versions 3, 2, 1 and 5 with their values.
  return ObjectIdFileBuilder()
      .NameSection(content.objectNames[4 - 1])
      .NameSection(content.meshNames)
      .ValueSection(valueSection(3))
      .ValueSection(valueSection(2))
      .ValueSection(valueSection(1))
      .ValueSection(valueSection(5))
      .bytes();
}

std::string FullObjectIdFile() {
  ObjectIdFileContent content;
  for (int version = 1; version <= kObjectIdVersionCount; ++version) {
    auto& names = content.objectNames[version - 1];
    for (int slot = 0; slot < kObjectSlotCount; ++slot) {
      names.push_back("Object " + std::to_string(version) + "-" + std::to_string(slot));
    }
    // Version 4's list has to stay empty here, or ObjectIdFileBytes throws.
    if (VersionHasValues(version))
      content.objectValues[version - 1].assign(names.size(), 0x01020304u);
  }
  for (int mesh = 0; mesh < kMeshNameCount; ++mesh) {
    content.meshNames.push_back("Mesh part " + std::to_string(mesh));
  }
  return ObjectIdFileBytes(content);
}

}  // namespace quindle::testing
