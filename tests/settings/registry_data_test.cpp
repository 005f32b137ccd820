// Data as the registry keeps it: text data as UTF-16, other data unchanged.

#include "settings/registry_data.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quindle {
namespace {

// Converts data to its stored form and back, for text types and others, then gives the way back
// sizes that hold no whole number of units.
TEST(RegistryData, TextDataIsStoredAsLittleEndianUnitsAndOtherDataUnchanged) {
  const Bytes data = {'C', ':', 0x80, 0x00};
  // Byte 0x80 is the euro sign in Windows-1252, U+20AC, so it is stored as AC 20; the closing zero
  // widens to two bytes.
  const Bytes asText = {'C', 0, ':', 0, 0xAC, 0x20, 0x00, 0x00};
  for (const std::uint32_t type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(IsTextType(type));
    EXPECT_EQ(StoredFromData(type, data), asText);
    EXPECT_EQ(DataFromStored(type, asText), data);
  }
  for (const std::uint32_t type : {0u, 3u, 4u, 6u, 0x12345678u}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(IsTextType(type));
    EXPECT_EQ(StoredFromData(type, data), data);
    // Even bytes that would pass as UTF-16 text keep all eight bytes here: the type decides, not
    // the content.
    EXPECT_EQ(DataFromStored(type, asText), asText);
  }
}

TEST(RegistryData, StoredTextOfAnOddSizeLosesItsLastByte) {
  // Five bytes hold two whole units; the backslash is half a unit and is dropped.
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{'D', 0, ':', 0, '\\'}), (Bytes{'D', ':'}));
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{'x'}), Bytes{});
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{}), Bytes{});
}

}  // namespace
}  // namespace quindle
