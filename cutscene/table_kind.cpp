#include "cutscene/table_kind.h"

#include "common/text.h"

namespace quindle {
namespace {

constexpr std::string_view kPackageEnding = ".pak";

}  // namespace

TableKind TableKindOf(const std::filesystem::path& chosenFile) {
  // Compared in the system's own characters (wide on Windows), with no conversion that could fail.
  static const std::filesystem::path kNativePackageEnding(kPackageEnding);
  if (chosenFile.native().ends_with(kNativePackageEnding.native())) {
    return TableKind{true, kPackageVersion, kPackageRecordCount};
  }
  return TableKind{false, kPlainTableVersion, kPlainTableRecordCount};
}

bool EndsInPackageEndingInOtherCase(const std::filesystem::path& file) {
  return !TableKindOf(file).isPackage &&
         LowerCaseText(Utf8FromPath(file.extension())) == kPackageEnding;
}

}  // namespace quindle
