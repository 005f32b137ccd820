#include "cutscene/table_kind.h"

namespace quindle {

TableKind TableKindOf(const std::filesystem::path& chosenFile) {
  // Compared in the system's own characters (wide on Windows), with no conversion that could fail.
  static const std::filesystem::path kPackageEnding(".pak");
  if (chosenFile.native().ends_with(kPackageEnding.native())) {
    return TableKind{true, kPackageVersion, kPackageRecordCount};
  }
  return TableKind{false, kPlainTableVersion, kPlainTableRecordCount};
}

}  // namespace quindle
