// Edits any table as the window edits it, in any order, and stops the run when the editing
// breaks what it promises: every edit either is refused and changes nothing, or gives a table
// whose bytes read back as the editor's table; undoing every edit gives the original bytes.
//
// The input: two bytes (little-endian) that say how many of the bytes after them are the table,
// then the table, then eight bytes for each edit: its kind, the cut-scene, the actor, whether
// shared bytes change together, and a value of four bytes. Edits past the 16th are not made:
// each edit builds the whole table several times, and the fuzzer finds more in many short
// sequences than in few long ones.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "common/little_endian.h"
#include "cutscene/table.h"
#include "cutscene/table_edit.h"
#include "cutscene/table_kind.h"
#include "fuzz/check.h"
#include "testsupport/sparse_bytes.h"

namespace {

using quindle::fuzz::Check;

constexpr std::size_t kEditSize = 8;
constexpr std::size_t kMostEdits = 16;

// The table's bytes in a form that two builds of the same bytes share however they are cut; a
// table may be gigabytes long and mostly zero.
quindle::SparseBytes Built(const quindle::TableEditor& editor) {
  auto built = editor.Built();
  Check(built.has_value());
  return quindle::testing::NonZeroRuns(built.value());
}

// The record that edit gives cut-scene number, or nothing where the edit does not apply.
std::optional<quindle::CutSceneRecord> Edited(const quindle::CutSceneRecord& record,
                                              std::span<const std::uint8_t> edit) {
  using quindle::ActorField;
  using quindle::RecordField;
  const std::size_t actors = record.actorEntries.size();
  const std::size_t actor = actors == 0 ? 0 : edit[2] % actors;
  const std::int32_t value = quindle::little_endian::Int32At(edit, 4);
  const auto small = static_cast<std::int16_t>(value);
  switch (edit[0] % 7) {
    case 0:
      return quindle::WithRecordField(record, RecordField::FrameCount, small);
    case 1:
      return quindle::WithRecordField(
          record, static_cast<RecordField>(static_cast<int>(RecordField::Value0) + edit[2] % 5),
          value);
    case 2:
      if (actors == 0) return std::nullopt;
      return quindle::WithActorField(record, actor, static_cast<ActorField>(edit[3] % 3),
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
    default:
      return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t tableSize = std::min<std::size_t>(
      quindle::little_endian::Uint32At(std::vector<std::uint8_t>{data[0], data[1], 0, 0}, 0),
      size - 2);
  const quindle::Bytes original(data + 2, data + 2 + tableSize);
  const std::span<const std::uint8_t> given = input.subspan(2 + tableSize);
  const std::span<const std::uint8_t> edits =
      given.first(std::min(given.size(), kMostEdits * kEditSize));

  for (const int recordCount : {quindle::kPlainTableRecordCount, quindle::kPackageRecordCount}) {
    const quindle::MemoryFile file(original);
    quindle::CutSceneTable table;
    table.header = quindle::ReadTableHeader(file).value();
    if (!quindle::ReadCutSceneRecords(file, recordCount, table)) continue;
    auto opened = quindle::TableEditor::Open(file, table);
    Check(opened.has_value());
    quindle::TableEditor& editor = opened.value();
    const quindle::SparseBytes asOpened = Built(editor);
    Check(quindle::FlatBytes(asOpened) == original);

    quindle::SparseBytes before = asOpened;  // the table's bytes before the next edit
    for (std::size_t at = 0; at + kEditSize <= edits.size(); at += kEditSize) {
      const std::span<const std::uint8_t> edit = edits.subspan(at, kEditSize);
      const int number = edit[1] % recordCount + 1;
      const std::optional<quindle::CutSceneRecord> record =
          Edited(editor.table().record(number), edit);
      if (!record) continue;
      const auto sharing =
          edit[3] & 0x80 ? quindle::SharedEdit::Together : quindle::SharedEdit::OwnCopy;
      const auto done = editor.Apply(number, *record, sharing);
      quindle::SparseBytes after = Built(editor);
      if (!done) {
        Check(after == before);
        continue;
      }
      const quindle::SparseBytesFile built(std::move(after));
      quindle::CutSceneTable reread;
      reread.header = quindle::ReadTableHeader(built).value();
      Check(quindle::ReadCutSceneRecords(built, recordCount, reread).has_value());
      Check(reread.header == editor.table().header);
      Check(reread.entries == editor.table().entries);
      Check(reread.records == editor.table().records);
      before = built.content();
    }
    while (editor.Undo()) {
    }
    Check(Built(editor) == asOpened);
  }
  return 0;
}
