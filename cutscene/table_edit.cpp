/*
 * Changes one cut-scene's record by rewriting the table's bytes and reading the whole table back
 * from them, so parts that share bytes pick up the change together. The With... functions make the
 * changed copy of a record, and Plan and Apply take it. Both go through Prepare, which has Measure
 * find who reads the bytes and whether the record fits where it lies. Apply then gets the next
 * state from InPlace or Moved, both by way of ReadPatched, and only Commit stores it, so a failure
 * before that leaves state_ as it was. Commit also records a step with both sides of the change,
 * which Undo and Redo put back through Put.
 */
#include "cutscene/table_edit.h"

#include <algorithm>
#include <stdexcept>

#include "common/little_endian.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;

// Spans are half-open. The first two tests make an empty span overlap nothing: without them {5, 5}
// would count as overlapping {0, 10}. Measure relies on this when a record grows by nothing.
bool Overlap(const ByteSpan& a, const ByteSpan& b) {
  return a.start < a.end && b.start < b.end && a.start < b.end && b.start < a.end;
}

bool OverlapsAny(const ByteSpan& span, const std::vector<ByteSpan>& spans) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const ByteSpan& each) { return Overlap(span, each); });
}

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last item is joined with "and", the ones before it with commas; with two items the only
    // joint is already the last.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string NumberList(const std::vector<int>& numbers) {
  std::vector<std::string> items;
  for (std::size_t first = 0; first < numbers.size();) {
    std::size_t last = first;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    // A run needs three numbers to become a range, so a pair stays two items: 4, 7, 8, 9, 12 gives
    // "4", "7 to 9", "12", while 2, 3 gives "2 and 3".
    if (last - first >= 2) {
      items.push_back(std::to_string(numbers[first]) + " to " + std::to_string(numbers[last]));
    } else {
      for (std::size_t i = first; i <= last; ++i) items.push_back(std::to_string(numbers[i]));
    }
    first = last + 1;
  }
  return JoinedList(items);
}

namespace {

// Both ends of the range are allowed. The setters call this before they narrow value to the
// field's own type.
void CheckValue(TableField field, std::int64_t value) {
  const NumberRange range = RangeOf(field);
  if (value < range.low || value > range.high) {
    throw std::invalid_argument("a value outside its field's range");
  }
}

// A file read from base with patches written over it, length bytes long.
class PatchedFile final : public RandomAccessFile {
 public:
  // Keeps references to base and patches, so both must outlive this object. Their bytes are
  // combined on each read; nothing is copied up front.
  PatchedFile(const RandomAccessFile& base, const std::vector<ByteRun>& patches,
              std::uint64_t length)
      : base_(base), patches_(patches), length_(length) {}

  std::uint64_t Size() const override { return length_; }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    // Nothing is read at or past the end. Returning here also keeps length_ - offset below from
    // wrapping around.
    if (offset >= length_) return std::size_t{0};
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length_ - offset));
    // length_ may be greater than the size of base, whose read then fills only part of out. The
    // zeros written first are what the added bytes read as.
    std::fill_n(out.begin(), count, std::uint8_t{0});
    if (auto read = base_.ReadAt(offset, out.first(count)); !read) return read.error();
    // Patches go on in order, so a later one wins where two overlap. A read of 50 bytes at 100
    // with a patch of 20 bytes at 140 has first 140 and last 150: out[40] to out[49] get the
    // patch's first ten bytes. A patch outside the read gives first >= last and writes nothing.
    for (const ByteRun& patch : patches_) {
      const std::uint64_t first = std::max(offset, patch.offset);
      const std::uint64_t last = std::min(offset + count, patch.offset + patch.bytes.size());
      for (std::uint64_t at = first; at < last; ++at) {
        out[static_cast<std::size_t>(at - offset)] = patch.bytes[at - patch.offset];
      }
    }
    return count;
  }

 private:
  const RandomAccessFile& base_;
  const std::vector<ByteRun>& patches_;
  std::uint64_t length_;
};

// The bytes of an entry's record offset.
ByteRun RecordOffsetAt(int number, std::uint64_t offset) {
  Bytes bytes(4);
  little_endian::PutInt32(bytes, 0, static_cast<std::int32_t>(offset));
  return {layout::EntryOffset(number) + layout::kEntryRecordOffset, std::move(bytes)};
}

// Where a record lies in a table and what giving it another record touches.
struct Geometry {
  // From the start of the file, as the cut-scene's entry gives it.
  std::uint64_t offset = 0;
  ByteSpan own;                   // what the reader reads of the record now
  std::vector<ByteSpan> changed;  // the bytes of own that the new record gives other values
  Sharers changedSharers;         // the other parts that read them
  Sharers samePlace;              // the cut-scenes whose records lie at the same offset
  // Whether the new record fits where the record lies: the bytes it takes beyond those it reads
  // now are free (within the file, read by no other part and no uncovered byte), or past the
  // end of the file, which then grows to newLength.
  bool fits = false;
  // The file's length once the record is written in place; the same as now unless the record has
  // to grow the file.
  std::uint64_t newLength = 0;
};

// Finds the parts whose reads overlap one of spans, leaving out the record of cut-scene number
// itself. No spans give no sharers, so an edit that changes no byte now read is shared with
// nobody.
Sharers SharersOf(const std::vector<ReadPart>& parts, int number,
                  const std::vector<ByteSpan>& spans) {
  Sharers sharers;
  for (const ReadPart& each : parts) {
    const bool isOwn = each.part.kind == TablePart::Kind::Record && each.part.number == number;
    if (isOwn || !OverlapsAny(each.read, spans)) continue;
    switch (each.part.kind) {
      case TablePart::Kind::Header:
        sharers.header = true;
        break;
      case TablePart::Kind::Entry:
        sharers.entries.push_back(each.part.number);
        break;
      case TablePart::Kind::Record:
        sharers.cutScenes.push_back(each.part.number);
        break;
      case TablePart::Kind::Uncovered:
        break;
    }
  }
  // NumberList and the callers' comparisons expect ascending numbers, so the order in which the
  // parts come is not relied on.
  std::sort(sharers.cutScenes.begin(), sharers.cutScenes.end());
  return sharers;
}

// Changes nothing: it compares the record's bytes now with those of the new one and looks at what
// surrounds them. number must be in 1..recordCount, as it indexes the entries and records
// directly.
Geometry Measure(const TableEditor::State& state, const std::vector<UncoveredRun>& uncovered,
                 int number, const CutSceneRecord& record) {
  const CutSceneTable& table = state.table;
  const std::uint64_t length = state.fileLength;
  Geometry geometry;
  geometry.offset = static_cast<std::uint64_t>(table.entries[number - 1].recordOffset);
  const std::uint64_t offset = geometry.offset;
  const std::vector<ReadPart> parts = PartsRead(table, length);
  for (const ReadPart& each : parts) {
    if (each.part.kind == TablePart::Kind::Record && each.part.number == number) {
      geometry.own = each.read;
    }
  }

  const Bytes before = RecordBytes(table.record(number));
  const Bytes after = RecordBytes(record);
  // Only bytes that are both read now and taken by the new record can get another value. Where the
  // new record is shorter the comparison stops at its end; where it is longer, the rest is judged
  // as growth below.
  const std::uint64_t compared = std::min(geometry.own.end, offset + after.size());
  for (std::uint64_t at = geometry.own.start; at < compared; ++at) {
    const auto i = static_cast<std::size_t>(at - offset);
    if (after[i] == before[i]) continue;
    // Neighbouring changed bytes join into one span: changes at 404, 405 and 409 give {404, 406}
    // and {409, 410}.
    if (!geometry.changed.empty() && geometry.changed.back().end == at) {
      geometry.changed.back().end = at + 1;
    } else {
      geometry.changed.push_back({at, at + 1});
    }
  }
  geometry.changedSharers = SharersOf(parts, number, geometry.changed);
  // Goes by equal offsets and not by overlapping bytes: only cut-scenes that start at the same
  // place can follow the record to a new one by having their entries repointed.
  for (int other = 1; other <= table.recordCount; ++other) {
    if (other != number &&
        table.entries[other - 1].recordOffset == table.entries[number - 1].recordOffset) {
      geometry.samePlace.cutScenes.push_back(other);
    }
  }

  // The bytes the new record takes that the reader does not take for it now: within the file
  // the reader would read them from what lies there, past its end as zero.
  const ByteSpan grown{std::max(geometry.own.end, offset), offset + after.size()};
  // With own 400..440, a new record of 48 bytes grows over 440..448; in a file of 444 bytes only
  // 440..444 has to be free. A record that does not grow makes this span empty or reversed, which
  // overlaps nothing.
  const ByteSpan grownInFile{grown.start, std::min(grown.end, length)};
  std::vector<ByteSpan> taken;
  for (const ReadPart& each : parts) {
    const bool isOwn = each.part.kind == TablePart::Kind::Record && each.part.number == number;
    if (!isOwn) taken.push_back(each.read);
  }
  // Uncovered bytes count as taken although no part reads them, because an edit must leave them as
  // they are.
  for (const UncoveredRun& run : uncovered) {
    taken.push_back({run.offset, run.offset + run.bytes.size()});
  }
  const bool free = !OverlapsAny(grownInFile, taken);

  // What the reader takes of the new record from a file of the same length; any byte of it past
  // that, which is not zero, needs the file to grow.
  CutSceneTable placed;
  // A scratch table that ends with the new record at its present offset, so that the last part
  // PartsRead gives is the read of that record.
  placed.recordCount = number;
  placed.entries[number - 1].recordOffset = table.entries[number - 1].recordOffset;
  placed.records[number - 1] = record;
  const ByteSpan read = PartsRead(placed, length).back().read;
  // Keeps readEnd - offset from wrapping when the read ends before the record's offset.
  const std::uint64_t readEnd = std::max(read.end, offset);
  // Zero bytes past the end need no room, since the reader supplies them. If the read of the
  // 48-byte record at 400 stops at 444, only its bytes 44 to 47 matter: all zero, the file stays
  // 444 long; any other value there, and newLength becomes 448.
  const bool pastTheEnd = std::any_of(
      after.begin() + static_cast<std::ptrdiff_t>(std::min(readEnd - offset, after.size())),
      after.end(), [](std::uint8_t byte) { return byte != 0; });
  // A record past the end of the file would leave a gap before it: it moves instead.
  geometry.fits = free && !(pastTheEnd && offset > length);
  geometry.newLength = pastTheEnd ? std::max(length, offset + after.size()) : length;
  return geometry;
}

}  // namespace

TableField TableFieldOf(RecordField field) {
  switch (field) {
    case RecordField::RecordOffset:
      return TableField::RecordOffset;
    case RecordField::SecondWord:
      return TableField::SecondWord;
    case RecordField::ActorCount:
      return TableField::ActorCount;
    case RecordField::FrameCount:
      return TableField::FrameCount;
    case RecordField::Value0:
    case RecordField::Value1:
    case RecordField::Value2:
    case RecordField::Value3:
    case RecordField::Value4:
      break;
  }
  // The five values share one kind of field, and so one range.
  return TableField::Value;
}

TableField TableFieldOf(ActorField field) {
  switch (field) {
    case ActorField::FrameOffset:
      return TableField::FrameOffset;
    case ActorField::ObjectSlot:
      return TableField::ObjectSlot;
    case ActorField::MeshCount:
      break;
  }
  return TableField::MeshCount;
}

namespace {

// The value that field is among the five values, or none for the other fields.
std::optional<std::size_t> ValueIndex(RecordField field) {
  // Needs Value0 to Value4 to stay consecutive and in order in RecordField. Value3 gives 7 - 4 =
  // 3, FrameCount gives 3 - 4 = -1 and so none.
  const int index = static_cast<int>(field) - static_cast<int>(RecordField::Value0);
  if (index < 0 || index >= static_cast<int>(std::tuple_size_v<decltype(CutSceneRecord::values)>)) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

std::int64_t FieldValue(const CutSceneRecord& record, RecordField field) {
  if (const auto value = ValueIndex(field)) return record.values[*value];
  if (field == RecordField::ActorCount) return record.actorCount;
  if (field == RecordField::FrameCount) return record.frameCount;
  // The record offset and the second word belong to the offset table's entry, which a record does
  // not hold.
  throw std::invalid_argument("not a field of a record");
}

std::int64_t FieldValue(const ActorEntry& actor, ActorField field) {
  switch (field) {
    case ActorField::FrameOffset:
      return actor.frameOffset;
    case ActorField::ObjectSlot:
      return actor.objectSlot;
    case ActorField::MeshCount:
      break;
  }
  return actor.meshCount;
}

std::string DescribeActorAddRefusal(const ActorAddRefusal& refusal) {
  // Exactly the largest count means a full list. The other counts that WithActorAdded refuses,
  // below 0 or above the largest, come with no list at all.
  if (refusal.actorCount == kMaxActorCount) {
    return "it has " + std::to_string(kMaxActorCount) + " actors, the most that is read";
  }
  return "its actor count, " + std::to_string(refusal.actorCount) + ", lists no actors";
}

CutSceneRecord WithRecordField(CutSceneRecord record, RecordField field, std::int64_t value) {
  // Runs before the field is looked at, so a value out of range throws first even for a field that
  // cannot be set here.
  CheckValue(TableFieldOf(field), value);
  if (const auto index = ValueIndex(field)) {
    record.values[*index] = static_cast<std::int32_t>(value);
  } else if (field == RecordField::FrameCount) {
    record.frameCount = static_cast<std::int16_t>(value);
  } else {
    // The actor count changes only together with the list, in WithActorAdded and WithActorRemoved,
    // so that the two keep matching.
    throw std::invalid_argument("only the frame count and the values are set this way");
  }
  return record;
}

CutSceneRecord WithActorField(CutSceneRecord record, std::size_t index, ActorField field,
                              std::int64_t value) {
  CheckValue(TableFieldOf(field), value);
  // at() throws std::out_of_range for an index past the list. record is the function's own copy,
  // so the caller's stays as it was.
  ActorEntry& actor = record.actorEntries.at(index);
  switch (field) {
    case ActorField::FrameOffset:
      actor.frameOffset = static_cast<std::int32_t>(value);
      break;
    case ActorField::ObjectSlot:
      actor.objectSlot = static_cast<std::int16_t>(value);
      break;
    case ActorField::MeshCount:
      actor.meshCount = static_cast<std::int16_t>(value);
      break;
  }
  return record;
}

Result<CutSceneRecord, ActorAddRefusal> WithActorAdded(CutSceneRecord record, std::size_t index,
                                                       const ActorEntry& actor) {
  // Counts from 0 to one below the largest pass. The refusal comes before the check of index, so a
  // full record gives a refusal and not an exception.
  if (record.actorCount < 0 || record.actorCount >= kMaxActorCount) {
    return ActorAddRefusal{record.actorCount};
  }
  // An index equal to the size is valid and appends the actor.
  if (index > record.actorEntries.size()) throw std::out_of_range("no such place in the list");
  record.actorEntries.insert(record.actorEntries.begin() + static_cast<std::ptrdiff_t>(index),
                             actor);
  ++record.actorCount;
  return record;
}

CutSceneRecord WithActorRemoved(CutSceneRecord record, std::size_t index) {
  if (index >= record.actorEntries.size()) throw std::out_of_range("no such actor");
  record.actorEntries.erase(record.actorEntries.begin() + static_cast<std::ptrdiff_t>(index));
  // Kept in step with the list. An index that passed the check means the list held an actor, so a
  // count that matches it does not go below 0.
  --record.actorCount;
  return record;
}

CutSceneRecord WithActorsSwapped(CutSceneRecord record, std::size_t index) {
  // The last actor has no following one to change places with, so its index is refused too. The
  // count stays as it is, because the list keeps its length.
  if (index + 1 >= record.actorEntries.size()) throw std::out_of_range("no such actors");
  std::swap(record.actorEntries[index], record.actorEntries[index + 1]);
  return record;
}

// The kinds come in a fixed order: cut-scenes, header, entries. With no sharers the text is empty.
std::string DescribeSharers(const Sharers& sharers) {
  std::vector<std::string> items;
  if (!sharers.cutScenes.empty()) {
    items.push_back((sharers.cutScenes.size() == 1 ? "cut-scene " : "cut-scenes ") +
                    NumberList(sharers.cutScenes));
  }
  if (sharers.header) items.emplace_back("the header");
  if (!sharers.entries.empty()) {
    items.push_back((sharers.entries.size() == 1 ? "entry " : "entries ") +
                    NumberList(sharers.entries) + " of the offset table");
  }
  return JoinedList(items);
}

std::string DescribeEditFailure(const EditFailure& failure) {
  if (const auto* build = std::get_if<BuildFailure>(&failure)) return DescribeBuildFailure(*build);
  return DescribeTableFailure(std::get<TableFailure>(failure));
}

// The entries and records are compared as whole arrays, those past recordCount included.
bool TableEditor::State::operator==(const State& other) const {
  return fileLength == other.fileLength && table.header == other.table.header &&
         table.entries == other.table.entries && table.records == other.table.records &&
         table.recordCount == other.table.recordCount;
}

Result<TableEditor, IoFailure> TableEditor::Open(const RandomAccessFile& file,
                                                 const CutSceneTable& table) {
  // The uncovered bytes are read once, here. The editor keeps no reference to file: later bytes
  // are built from the state and these runs.
  auto uncovered = UncoveredRuns(file, table);
  if (!uncovered) return uncovered.error();
  return TableEditor(State{table, file.Size()}, std::move(uncovered).value());
}

TableImage TableEditor::ImageOf(const State& state) const {
  TableImage image;
  image.header = state.table.header;
  for (std::size_t i = 0; i < image.entries.size(); ++i) {
    // Each entry gets its offset explicitly, which pins its record where it lies now. Moved clears
    // one of them to have a new place found.
    image.entries[i] = {state.table.entries[i].recordOffset, state.table.entries[i].secondWord};
  }
  // Only the records that were read go into the image; the entries past recordCount are still
  // passed on.
  image.records.assign(state.table.records.begin(),
                       state.table.records.begin() + state.table.recordCount);
  image.fileLength = state.fileLength;
  image.uncovered = uncovered_;
  return image;
}

TableImage TableEditor::Image() const { return ImageOf(state_); }

Result<SparseBytes, BuildFailure> TableEditor::Build(const State& state) const {
  return BuildTable(ImageOf(state));
}

Result<SparseBytes, BuildFailure> TableEditor::Built() const { return Build(state_); }

Result<SparseBytes, BuildFailure> TableEditor::BuiltOf(const State& state) const {
  return Build(state);
}

Result<TableEditor::State, EditFailure> TableEditor::ReadPatched(
    const std::vector<ByteRun>& patches, std::uint64_t length) const {
  // The base is built from the state now, not taken from the opened file, so the edits already
  // made are in it.
  auto current = Build(state_);
  if (!current) return EditFailure(current.error());
  const SparseBytesFile base(std::move(current).value());
  const PatchedFile patched(base, patches, length);
  State next;
  next.fileLength = length;
  auto header = ReadTableHeader(patched);
  if (!header) return EditFailure(header.error());
  next.table.header = std::move(header).value();
  // Every record is read again and not just the edited one. This is how a cut-scene, or an entry,
  // that overlaps a patch gets its new values.
  if (auto read = ReadCutSceneRecords(patched, state_.table.recordCount, next.table); !read) {
    return EditFailure(read.error());
  }
  // The built bytes are dropped; only whether the build succeeds counts. A state that does not
  // build is thus not returned, and the next edit can again start from a build of state_.
  if (auto check = Build(next); !check) return EditFailure(check.error());
  return next;
}

Result<TableEditor::State, EditFailure> TableEditor::InPlace(int number,
                                                             const CutSceneRecord& record) const {
  const Geometry geometry = Measure(state_, uncovered_, number, record);
  // Writes the whole record, its unchanged bytes too. Whether it fits is not checked here: callers
  // come only when Measure found that it does.
  return ReadPatched({{geometry.offset, RecordBytes(record)}}, geometry.newLength);
}

// Keeps one result, which holds for the same generation, number and record. The reference is valid
// until the next call that replaces it. Plan is const yet writes prepared_ through here, so
// threads sharing an editor must take turns even for Plan.
TableEditor::Prepared& TableEditor::Prepare(int number, const CutSceneRecord& record) const {
  if (prepared_ && prepared_->generation == generation_ && prepared_->number == number &&
      prepared_->record == record) {
    return *prepared_;
  }
  Prepared prepared{generation_, number, record, {}, std::nullopt};
  // An equal record leaves the plan at its defaults: no change, no move, no sharers.
  if (state_.table.record(number) != record) {
    const Geometry geometry = Measure(state_, uncovered_, number, record);
    EditPlan& plan = prepared.plan;
    plan.changes = true;
    plan.moves = !geometry.fits;
    // In place it is, unless the table would not build so; then it moves.
    if (geometry.fits && geometry.changedSharers.empty()) {
      auto inPlace = InPlace(number, record);
      plan.moves = !inPlace;
      if (inPlace) prepared.inPlace = std::move(inPlace).value();
    }
    // A move can take along only the cut-scenes at the same offset, while an edit in place reaches
    // each part that reads a changed byte.
    plan.shared = plan.moves ? geometry.samePlace : geometry.changedSharers;
  }
  prepared_ = std::move(prepared);
  return *prepared_;
}

EditPlan TableEditor::Plan(int number, const CutSceneRecord& record) const {
  return Prepare(number, record).plan;
}

Result<std::pair<TableEditor::State, EditOutcome>, EditFailure> TableEditor::Moved(
    int number, const CutSceneRecord& record, bool together) const {
  // Placed as a build places a record without an offset, then written there, with its entry
  // (and those of the cut-scenes that move along) pointing at it.
  TableImage image = ImageOf(state_);
  // An entry without an offset makes PlaceRecords find a place for this record, while the others
  // keep theirs.
  image.entries[number - 1].recordOffset.reset();
  image.records[number - 1] = record;
  auto places = PlaceRecords(image);
  if (!places) return EditFailure(places.error());
  const std::uint64_t offset = places.value().offsets[number - 1].value();
  std::vector<ByteRun> patches{{offset, RecordBytes(record)}};
  EditOutcome outcome{true, static_cast<std::int32_t>(offset), {}, {}};
  const std::int32_t oldOffset = state_.table.entries[number - 1].recordOffset;
  for (int each = 1; each <= state_.table.recordCount; ++each) {
    const bool samePlace = state_.table.entries[each - 1].recordOffset == oldOffset;
    // If cut-scenes 3, 5 and 8 share one offset and 5 is edited, together repoints all three
    // entries; otherwise only that of 5 changes, and 3 and 8 go on reading the old record.
    if (each != number && !(together && samePlace)) continue;
    patches.push_back(RecordOffsetAt(each, offset));
    // The loop runs upwards, so this list is ascending, as the binary search in Commit needs.
    outcome.cutScenesMoved.push_back(each);
  }
  auto next = ReadPatched(patches, places.value().fileLength);
  if (!next) return next.error();
  return std::pair{std::move(next).value(), std::move(outcome)};
}

Result<EditOutcome, EditFailure> TableEditor::Apply(int number, const CutSceneRecord& record,
                                                    SharedEdit sharing) {
  Prepared& prepared = Prepare(number, record);
  const EditPlan& plan = prepared.plan;
  // Taken before the edit; it is also the offset reported for an edit in place, which does not
  // change it.
  const std::int32_t offset = state_.table.entries[number - 1].recordOffset;
  if (!plan.changes) return EditOutcome{false, offset, {}, {}};
  const bool together = sharing == SharedEdit::Together && !plan.shared.empty();
  // A record moves if it does not fit, or if it fits but others read the changed bytes and are to
  // keep the old ones. With OwnCopy, together is false and it moves alone. What remains is an edit
  // in place, either unshared or shared by choice.
  if (plan.moves || (!plan.shared.empty() && !together)) {
    auto moved = Moved(number, record, together);
    if (!moved) return moved.error();
    return Commit(number, std::move(moved.value().first), std::move(moved.value().second));
  }
  if (prepared.inPlace) {
    // Reuses the state Prepare already built and moves it out of the cache. That is sound because
    // Commit raises generation_, so the emptied entry is not matched again.
    return Commit(number, std::move(*prepared.inPlace), EditOutcome{false, offset, {}, {}});
  }
  auto next = InPlace(number, record);
  if (!next) return next.error();
  return Commit(number, std::move(next).value(), EditOutcome{false, offset, {}, {}});
}

Result<EditOutcome, EditFailure> TableEditor::Commit(int number, State next, EditOutcome outcome) {
  Step step;
  step.number = number;
  // Each side keeps the whole header, all entries and the length, but below only the records of
  // cut-scenes that changed, which keeps a step small.
  for (Side* side : {&step.before, &step.after}) {
    const State& state = side == &step.before ? state_ : next;
    side->header = state.table.header;
    side->entries = state.table.entries;
    side->fileLength = state.fileLength;
  }
  for (int each = 1; each <= state_.table.recordCount; ++each) {
    if (state_.table.record(each) == next.table.record(each) &&
        state_.table.entries[each - 1] == next.table.entries[each - 1]) {
      continue;
    }
    step.before.records.emplace_back(each, state_.table.record(each));
    step.after.records.emplace_back(each, next.table.record(each));
    // Cut-scenes that moved along are already in cutScenesMoved, so the two lists do not overlap.
    if (each != number &&
        !std::binary_search(outcome.cutScenesMoved.begin(), outcome.cutScenesMoved.end(), each)) {
      outcome.alsoChanged.push_back(each);
    }
  }
  // A new edit discards the undone steps. With five steps of which two are undone, done_ is 3: the
  // list is cut to three, the new step becomes the fourth, and nothing is left to redo.
  steps_.resize(done_);
  steps_.push_back(std::move(step));
  ++done_;
  state_ = std::move(next);
  ++generation_;
  return outcome;
}

// Restores only the records its side holds. The result is right only because steps are undone and
// redone strictly in order, so the other records already have their proper contents.
void TableEditor::Put(const Side& side) {
  // Raised even when going back to an earlier state, so a generation is not reused and a plan
  // prepared before no longer matches.
  ++generation_;
  state_.table.header = side.header;
  state_.table.entries = side.entries;
  state_.fileLength = side.fileLength;
  for (const auto& [number, record] : side.records) state_.table.records[number - 1] = record;
}

std::optional<int> TableEditor::Undo() {
  if (!CanUndo()) return std::nullopt;
  // done_ is lowered first, which makes it the index of the last step done. The step stays in
  // steps_ for Redo.
  const Step& step = steps_[--done_];
  Put(step.before);
  return step.number;
}

std::optional<int> TableEditor::Redo() {
  if (!CanRedo()) return std::nullopt;
  // steps_[done_] is the first undone step; raising done_ afterwards counts it as done again.
  const Step& step = steps_[done_++];
  Put(step.after);
  return step.number;
}

}  // namespace quindle
