/*
 * Fills the object-ID and table builders with fixed contents and hands back the bytes they
 * produce, and reads single values back out of a settings store. The two samples belong together:
 * actor slots in the table such as 0, 7 and 500 hit named and unnamed entries of the object-ID
 * file.
 */
#include "testsupport/window_samples.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "cutscene/table.h"
#include "objectid/objectid.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
std::string SampleObjectIdFile() {
  ObjectIdFileContent content;
  // The array is indexed by version less one, so version 4 sits at index 3.
  auto& version4 = content.objectNames[4 - 1];
  auto& version5 = content.objectNames[5 - 1];
  // Sizing both lists first makes index 500 valid and leaves unset slots empty.
  version4.resize(kObjectSlotCount);
  version5.resize(kObjectSlotCount);
  version4[0] = "Lara4";
  version4[1] = "Guerard4";
  version4[500] = "Last4";
  version5[0] = "Lara5";
  version5[1] = "Gu\xe9rard5";
  version5[500] = "Last5";
  return ObjectIdFileBytes(content);
}

Bytes SampleTable() {
  TableBuilder table;
  // The length 8 is needed: without it the string would end at its first zero byte.
  table.SetHeader(std::string("\0\0Q<b>\x81\n", 8));
  table.AppendRecord(1, RecordOf(3, 120, 12, {{250, 0, 2}, {-7, -1, -3}, {0, 500, 0}}));
  table.AppendRecord(2, RecordOf(0, 5, -1, {}));
  table.AppendRecord(3, RecordOf(-3, -2, -5, {}));
  table.AppendRecord(4, RecordOf(150, 9, 0, {}));
  table.AppendRecord(5, RecordOf(3, 64, 7, {{10, 7, 1}, {20, 900, 4}, {30, 1, 5}}));
  table.AppendRecord(30, RecordOf(1, 30, 30, {{300, 1, 1}}));
  table.AppendRecord(44, RecordOf(2, 44, 44, {{440, 500, 44}, {441, 0, 45}}));
  return table.bytes();
}

std::string StoredValue(RegistryApi& store, const std::string& subKey,
                        const std::string& valueName) {
  HKEY key = 0;
  if (store.RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "(missing)";
  }
  std::string data(256, '\0');
  // Goes in as the buffer's capacity and comes back as the stored byte count; a value over 256
  // bytes fails and reads as "(missing)".
  auto size = static_cast<std::uint32_t>(data.size());
  const LONG status = store.RegQueryValueExA(key, valueName, nullptr, nullptr,
                                             reinterpret_cast<std::uint8_t*>(data.data()), &size);
  // Closed before the status is checked, so that both outcomes release the key.
  store.RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "(missing)";
  data.resize(size);
  return data;
}

}  // namespace quindle::testing
