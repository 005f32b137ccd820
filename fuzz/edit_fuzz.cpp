// Edits any table as the window edits it, in any order, and stops the run when the editing
// breaks what it promises, judged from the bytes alone with a reading of its own (edit_rule.h):
// every edit either is refused and changes nothing, or changes only the edited cut-scene and
// the parts that the question named, keeps every byte it does not write, and gives the edited
// cut-scene what it was given; undoing every edit gives the original bytes. Edits also come
// through the window's forms, from any text, and the table is saved at the end as a table and
// as a package: a save that the check lets through opens again.
//
// The input: two bytes (little-endian) that say how many of the bytes after them are the table
// (and, with their highest bit, that it is read as a package's table of 30 records, with the
// next, that it is saved after the edits), then the table, then eight bytes for each edit: its
// kind, the cut-scene, the actor, whether shared bytes change together, and a value of four bytes.
// Edits past the 8th are not made: the fuzzer finds more in many short sequences than in few long
// ones.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/little_endian.h"
#include "cutscene/table.h"
#include "cutscene/table_edit.h"
#include "cutscene/table_kind.h"
#include "cutscene/table_save.h"
#include "fuzz/check.h"
#include "fuzz/edit_rule.h"
#include "viewer/edit_forms.h"

namespace {

using quindle::fuzz::Check;

constexpr std::size_t kEditSize = 8;
constexpr std::size_t kMostEdits = 8;
// Longer inputs are not tried: a table's oddities all fit in a few hundred bytes, and each edit
// costs after the table's length (run with -max_len=512 not to make them at all).
constexpr std::size_t kLargestInput = 512;
// The bits of the first two bytes that make the table a package's, of 30 records, and that
// save it after the edits.
constexpr std::uint32_t kPackageBit = 0x8000;
constexpr std::uint32_t kSaveBit = 0x4000;

// The table's bytes as the editor builds them: the same state always gives the same runs.
quindle::SparseBytes Built(const quindle::TableEditor& editor) {
  auto built = editor.Built();
  Check(built.has_value());
  return std::move(built).value();
}

// A text typed into a form's field, from the edit's value: the number, one far outside any
// field, the number with a sign and blanks around it, or the value's bytes as characters.
std::string Typed(std::span<const std::uint8_t> edit) {
  const std::int32_t value = quindle::little_endian::Int32At(edit, 4);
  switch (edit[3] % 4) {
    case 0:
      return std::to_string(value);
    case 1:
      return std::to_string(std::int64_t{value} * 100000);
    case 2:
      return " +" + std::to_string(value) + " ";
    default:
      return std::string(edit.begin() + 4, edit.end());
  }
}

// The names the actor form offers: none, as where the object-ID file names no object.
const quindle::ObjectIdTables& NoNames() {
  static const quindle::ObjectIdTables names;
  return names;
}

// The record that the form of record, its field edit[2] typed, gives; nothing where it refuses.
std::optional<quindle::CutSceneRecord> FromForm(const quindle::CutSceneRecord& record, int number,
                                                std::span<const std::uint8_t> edit, bool actor) {
  const std::size_t actors = record.actorEntries.size();
  if (actor && actors == 0) return std::nullopt;
  const std::size_t index = actors == 0 ? 0 : edit[2] % actors;
  const quindle::EditForm form =
      actor ? quindle::ActorForm(record, number, index, quindle::kPlainTableVersion, NoNames())
            : quindle::CutSceneForm(record, number);
  std::vector<std::string> texts;
  for (const quindle::FormField& field : form.fields) texts.push_back(field.text);
  const std::size_t field = edit[2] % texts.size();
  texts[field] = Typed(edit);
  const bool accepted = !form.check(field, texts[field]).has_value();
  std::optional<quindle::CutSceneRecord> given =
      actor ? quindle::RecordFromActorForm(record, index, texts, quindle::kPlainTableVersion,
                                           NoNames())
            : quindle::RecordFromCutSceneForm(record, texts);
  // A text the field refuses gives no record, and one it takes does.
  Check(accepted == given.has_value());
  return given;
}

// The record that edit gives cut-scene number, or nothing where the edit does not apply.
std::optional<quindle::CutSceneRecord> Edited(const quindle::CutSceneRecord& record, int number,
                                              std::span<const std::uint8_t> edit) {
  using quindle::FieldOwner;
  using quindle::TableField;
  const std::size_t actors = record.actorEntries.size();
  const std::size_t actor = actors == 0 ? 0 : edit[2] % actors;
  const std::int32_t value = quindle::little_endian::Int32At(edit, 4);
  const auto small = static_cast<std::int16_t>(value);
  switch (edit[0] % 8) {
    case 0:
      return quindle::WithRecordField(record, TableField::FrameCount, small);
    case 1:
      return quindle::WithRecordField(record, quindle::ValueField(edit[2] % 5), value);
    case 2:
      if (actors == 0) return std::nullopt;
      return quindle::WithActorField(record, actor,
                                     quindle::FieldsOf(FieldOwner::Actor)[edit[3] % 3].field,
                                     edit[3] % 3 == 0 ? value : small);
    case 3: {
      auto added = quindle::WithActorAdded(record, actors == 0 ? 0 : edit[2] % (actors + 1),
                                           {value, small, small});
      if (!added) return std::nullopt;
      return std::move(added).value();
    }
    case 4:
      if (actors == 0) return std::nullopt;
      return quindle::WithActorRemoved(record, actor);
    case 5:
      if (actors < 2) return std::nullopt;
      return quindle::WithActorsSwapped(record, edit[2] % (actors - 1));
    case 6:
      return FromForm(record, number, edit, false);
    default:
      return FromForm(record, number, edit, true);
  }
}

// Saving the table as it is now: where the check lets a save through, the file opens again, as
// a table of 44 records or a package of 30, by the reading of its own.
void CheckSaves(const quindle::TableEditor& editor) {
  auto built = editor.Built();
  Check(built.has_value());
  const quindle::edit_rule::Content content(built.value());
  const bool tableReads =
      !quindle::edit_rule::Read(content, quindle::kPlainTableRecordCount).failed;
  Check(quindle::CheckTableReopens(built.value()).has_value() == tableReads);
  if (built.value().length > 4096) return;  // packing long tables only costs time
  auto package = quindle::PackBuiltTable(built.value());
  if (!package) return;
  const bool packageReads = !quindle::edit_rule::Read(content, quindle::kPackageRecordCount).failed;
  Check(quindle::CheckPackageReopens(package.value()).has_value() == packageReads);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kLargestInput) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::uint32_t head =
      quindle::little_endian::Uint32At(std::vector<std::uint8_t>{data[0], data[1], 0, 0}, 0);
  const int recordCount =
      (head & kPackageBit) != 0 ? quindle::kPackageRecordCount : quindle::kPlainTableRecordCount;
  const std::size_t tableSize = std::min<std::size_t>(head & ~(kPackageBit | kSaveBit), size - 2);
  const quindle::Bytes original(data + 2, data + 2 + tableSize);
  const std::span<const std::uint8_t> given = input.subspan(2 + tableSize);
  const std::span<const std::uint8_t> edits =
      given.first(std::min(given.size(), kMostEdits * kEditSize));

  {
    const quindle::MemoryFile file(original);
    quindle::CutSceneTable table;
    table.header = quindle::ReadTableHeader(file).value();
    if (!quindle::ReadCutSceneRecords(file, recordCount, table)) return 0;
    auto opened = quindle::TableEditor::Open(file, table);
    Check(opened.has_value());
    quindle::TableEditor& editor = opened.value();
    const quindle::SparseBytes asOpened = Built(editor);
    Check(quindle::FlatBytes(asOpened) == original);

    quindle::SparseBytes before = asOpened;  // the table's bytes before the next edit
    auto beforeContent = std::make_unique<quindle::edit_rule::Content>(before);
    quindle::edit_rule::Reading beforeReading =
        quindle::edit_rule::Read(*beforeContent, recordCount);
    for (std::size_t at = 0; at + kEditSize <= edits.size(); at += kEditSize) {
      const std::span<const std::uint8_t> edit = edits.subspan(at, kEditSize);
      const int number = edit[1] % recordCount + 1;
      const std::optional<quindle::CutSceneRecord> record =
          Edited(editor.table().record(number), number, edit);
      if (!record) continue;
      const auto sharing =
          edit[3] & 0x80 ? quindle::SharedEdit::Together : quindle::SharedEdit::OwnCopy;
      const quindle::EditPlan plan = editor.Plan(number, *record);
      const auto done = editor.Apply(number, *record, sharing);
      quindle::SparseBytes after = Built(editor);
      if (!done || !plan.changes) {
        Check(after == before);
        continue;
      }
      quindle::edit_rule::Allowance allowed;
      allowed.number = number;
      allowed.typed = *record;
      if (plan.Asks() && sharing == quindle::SharedEdit::Together) {
        allowed.cutScenes = plan.shared.cutScenes;
        allowed.header = plan.shared.header;
        allowed.entries = plan.shared.entries;
      }
      allowed.movedEntries = done->cutScenesMoved;
      allowed.laidOut = done->laidOut;
      auto afterContent = std::make_unique<quindle::edit_rule::Content>(after);
      quindle::edit_rule::Reading afterReading =
          quindle::edit_rule::Read(*afterContent, recordCount);
      Check(quindle::edit_rule::Breaches(*beforeContent, beforeReading, *afterContent, afterReading,
                                         recordCount, allowed)
                .empty());
      before = std::move(after);
      beforeContent = std::move(afterContent);
      beforeReading = std::move(afterReading);
    }
    if ((head & kSaveBit) != 0) CheckSaves(editor);
    while (editor.Undo()) {
    }
    Check(Built(editor) == asOpened);
  }
  return 0;
}
