/*
 * Checks that TableKindOf judges a name by its last four characters alone: case counts, and a
 * folder called a.pak, a trailing space or a further extension does not make a package.
 */
#include "cutscene/table_kind.h"

#include <gtest/gtest.h>

namespace quindle {
namespace {

TEST(TableKindOf, OnlyANameEndingInLowerCaseDotPakIsAPackage) {
  const TableKind package{true, 4, 30};
  const TableKind plain{false, 5, 44};
  const std::pair<const char*, TableKind> cases[] = {
      {"/games/cutseq.pak", package},
      {"x.pak", package},
      {".pak", package},
      {"/a.pak/cutseq.pak", package},
      {"/games/cutseq.bin", plain},
      {"/games/CUTSEQ.PAK", plain},
      {"/games/cutseq.Pak", plain},
      {"/games/cutseq.pak ", plain},
      {"/games/cutseq.pak.bak", plain},
      {"/a.pak/cutseq", plain},
      {"pak", plain},
      {"", plain},
  };
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(TableKindOf(name), kind) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace quindle
