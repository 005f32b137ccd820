#pragma once

// Layout of the object-ID file "Orvane4Objects.dat". The file has no header: six sections
// follow one another from offset 0, and bytes after the sixth are never read.
//
// A section:  count N (int32), then N entries; entry i belongs to slot (or mesh index) i.
// An entry:   length L (int32), then L character bytes (none when L < 1), then, in the
//             sections that carry values, a 32-bit value.
// All integers are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "objectid/objectid.h"

namespace quindle::objectid_layout {

inline constexpr std::size_t kCountSize = 4;
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kValueSize = 4;

// The count whose loop bound N - 1 does not fit in 32 bits; the file is unreadable with it.
inline constexpr std::int32_t kUnreadableCount = INT32_MIN;

enum class SectionTarget {
  ObjectNames,  // ObjectIdTables::objectNames, in the section's version column
  MeshNames,    // ObjectIdTables::meshNames
};

struct SectionLayout {
  SectionTarget target;
  int version;          // game version of the column (ObjectNames sections only)
  bool hasValues;       // each name is followed by a value for objectValues
  int largestCount;     // entries beyond this many are an error
  bool upperCaseNames;  // names are stored upper-cased
};

// The six sections in file order.
inline constexpr std::array<SectionLayout, 6> kSections = {{
    {SectionTarget::ObjectNames, 4, false, kObjectSlotCount, false},
    {SectionTarget::MeshNames, 0, false, kMeshNameCount, false},
    {SectionTarget::ObjectNames, 3, true, kObjectSlotCount, true},
    {SectionTarget::ObjectNames, 2, true, kObjectSlotCount, false},
    {SectionTarget::ObjectNames, 1, true, kObjectSlotCount, false},
    {SectionTarget::ObjectNames, 5, true, kObjectSlotCount, false},
}};

}  // namespace quindle::objectid_layout
