/*
 * Picks the table kind from the path's text alone: "a.pak" is a package, "a.PAK" a plain table.
 */
#include "cutscene/cutseq_mod.h"

#include <string_view>

namespace quindle {

TableKind TableKindOf(const std::filesystem::path& chosenFile) {
  if (std::string_view(chosenFile.native()).ends_with(".pak")) {
    return TableKind{true, kPackageVersion, kPackageRecordCount};
  }
  return TableKind{false, kPlainTableVersion, kPlainTableRecordCount};
}

}  // namespace quindle
