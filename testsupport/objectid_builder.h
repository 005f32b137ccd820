#pragma once

// Bytes of object-ID files ("Orvane4Objects.dat") for tests, fuzz seeds, benchmarks and the demo
// data. Texts are single-byte (Windows-1252) and may contain '\0'.
//
//   // A whole file from its tables:
//   ObjectIdFileContent content;
//   content.objectNames[5 - 1] = {"Door", "Lamp"};
//   content.objectValues[5 - 1] = {7, 8};
//   std::string bytes = ObjectIdFileBytes(content);
//
//   // Section by section, with raw fields for odd cases:
//   std::string bytes = ObjectIdFileBuilder()
//                           .NameSection({"a", "b"})        // section 1
//                           .Count(2).Length(-5).Name("x")  // section 2, written field by field
//                           .ValueSection({{"c", 1}})       // section 3
//                           .EmptySections(3)               // sections 4 to 6
//                           .Raw("trailing bytes")
//                           .bytes();

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "objectid/objectid.h"

namespace quindle::testing {

// Appends the fields of an object-ID file in the order they are called. Integers are written
// little-endian; nothing is checked, so any count or length can be written.
class ObjectIdFileBuilder {
 public:
  // A section's entry count, as given.
  ObjectIdFileBuilder& Count(std::int32_t count);
  // A name's length field alone, followed by nothing.
  ObjectIdFileBuilder& Length(std::int32_t length);
  // A name: its length, then its bytes.
  ObjectIdFileBuilder& Name(std::string_view text);
  // The 32-bit value after a name in sections 3 to 6.
  ObjectIdFileBuilder& Value(std::uint32_t value);
  // Bytes as given.
  ObjectIdFileBuilder& Raw(std::string_view bytes);

  // A section without values (sections 1 and 2): the count, then each name.
  ObjectIdFileBuilder& NameSection(const std::vector<std::string>& names);
  // A section with values (sections 3 to 6): the count, then each name and its value.
  ObjectIdFileBuilder& ValueSection(
      const std::vector<std::pair<std::string, std::uint32_t>>& entries);
  // sectionCount sections with a count of 0.
  ObjectIdFileBuilder& EmptySections(int sectionCount);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// What a whole file holds, by game version 1 to 5 (index version - 1) as the loaded tables are
// arranged. A list of n names is written as a section of count n.
struct ObjectIdFileContent {
  std::array<std::vector<std::string>, kObjectIdVersionCount> objectNames;
  std::vector<std::string> meshNames;
  // Values for the names of versions 1, 2, 3 and 5; a name without a value gets 0. The file has
  // no values for version 4, so its list must stay empty.
  std::array<std::vector<std::uint32_t>, kObjectIdVersionCount> objectValues;
};

// The six sections of content in file order. Throws std::invalid_argument when values are given
// for version 4 or for more names than a version has.
std::string ObjectIdFileBytes(const ObjectIdFileContent& content);

// A file with every slot of every version named and all mesh names given: the most that the
// viewer loads at its start, for the benchmarks of its start-up.
std::string FullObjectIdFile();

}  // namespace quindle::testing
