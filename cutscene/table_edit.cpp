/*
 * Edits one cut-scene's record at a time in a table held in memory, disturbing as few other bytes
 * as it can. The With... functions give a changed copy of a record; Plan and Apply take that copy
 * and prepare trials: over the old bytes, at a new place, or with the whole table laid out anew. A
 * trial is read back from its bytes and compared with the state before, which shows what else the
 * edit would change. Apply commits a prepared trial as a step that Undo and Redo walk over. The
 * cached bytes and the prepared edit hold only for the generation_ they were made in.
 */
#include "cutscene/table_edit.h"

#include <algorithm>
#include <stdexcept>

#include "common/little_endian.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;

// Spans are half-open, so 10..20 and 20..30 do not overlap. The first two tests make an empty or
// inverted span overlap nothing; without them 15..15 would count as inside 10..20. FitInPlace
// relies on this for a record that does not grow.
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
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

// Three or more numbers in a row become a range and shorter runs stay single: 1, 2, 3, 5, 6 gives
// "1 to 3, 5 and 6". The numbers are expected in ascending order, since a repeat or a step back
// ends a run. An empty list gives an empty text.
std::string NumberList(const std::vector<int>& numbers) {
  std::vector<std::string> items;
  for (std::size_t first = 0; first < numbers.size();) {
    std::size_t last = first;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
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

// A file read from base with patches written over it, length bytes long.
class PatchedFile final : public RandomAccessFile {
 public:
  // Keeps references to base and patches, so both must outlive this object.
  PatchedFile(const RandomAccessFile& base, const std::vector<ByteRun>& patches,
              std::uint64_t length)
      : base_(base), patches_(patches), length_(length) {}

  std::uint64_t Size() const override { return length_; }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    if (offset >= length_) return std::size_t{0};
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length_ - offset));
    // The base may end before length_, so what it does not fill has to read as zero and not as
    // whatever the caller's buffer held.
    std::fill_n(out.begin(), count, std::uint8_t{0});
    if (auto read = base_.ReadAt(offset, out.first(count)); !read) return read.error();
    // Patches are laid on in list order, so a later one wins where two overlap. Moved counts on
    // this when it puts its zeros before the record.
    for (const ByteRun& patch : patches_) {
      // Only the part of the patch inside the window read is copied: for 16 bytes read at 100 and
      // a 10-byte patch at 110, bytes 110 to 115 go to out[10] to out[15]. A patch outside the
      // window gives first >= last and copies nothing.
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
  // Four bytes in little-endian order, to be written over the offset field of the entry; the
  // entry's second word is not touched.
  Bytes bytes(4);
  little_endian::PutInt32(bytes, 0, static_cast<std::int32_t>(offset));
  return {layout::EntryOffset(number) + LayoutOf(TableField::RecordOffset).offset,
          std::move(bytes)};
}

bool IsRecord(const ReadPart& part, int number) {
  return part.part.kind == TablePart::Kind::Record && part.part.number == number;
}

// What the reader reads of cut-scene number's record.
ByteSpan RecordRead(const std::vector<ReadPart>& parts, int number) {
  // Gives a default span where no part is the record of that number.
  for (const ReadPart& each : parts) {
    if (IsRecord(each, number)) return each.read;
  }
  return {};
}

// The bytes of span that none of others covers, as zero bytes to write.
std::vector<ByteRun> ZerosWhereNoneReads(const ByteSpan& span, std::vector<ByteSpan> others) {
  // Sweeps the span from its start, with the others sorted by where they begin. For 100..140 with
  // reads 110..120 and 115..130, it zeroes 100 to 109, moves position to 120 and then 130, and
  // zeroes 130 to 139. An empty or inverted span gives no runs, which InPlace uses when a record
  // does not shrink.
  std::sort(others.begin(), others.end(),
            [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });
  std::vector<ByteRun> zeros;
  std::uint64_t position = span.start;
  auto zeroUpTo = [&](std::uint64_t end) {
    if (end > position)
      zeros.push_back({position, Bytes(static_cast<std::size_t>(end - position))});
  };
  for (const ByteSpan& other : others) {
    if (other.end <= position || other.start >= other.end) continue;
    if (other.start >= span.end) break;
    zeroUpTo(other.start);
    // The maximum keeps position from stepping back when reads overlap or one lies inside another.
    position = std::max(position, other.end);
  }
  zeroUpTo(span.end);
  return zeros;
}

// What the parts other than the records of cut-scenes in kept read.
std::vector<ByteSpan> ReadsBesides(const std::vector<ReadPart>& parts,
                                   const std::vector<int>& kept) {
  // The cut-scenes in kept are those whose records are left out, as the edit rewrites or moves
  // them. The header, the offset table and the other records stay in, so their bytes are not
  // zeroed.
  std::vector<ByteSpan> reads;
  for (const ReadPart& each : parts) {
    const bool isKept = each.part.kind == TablePart::Kind::Record &&
                        std::find(kept.begin(), kept.end(), each.part.number) != kept.end();
    if (!isKept) reads.push_back(each.read);
  }
  return reads;
}

}  // namespace

// Where cut-scene number's record lies, and whether record fits there: the bytes it takes beyond
// those it reads now (within the file or past its end) are part of no other part, read or read
// as zero past the end, and hold no uncovered byte. A record past the end of the file would
// leave a gap before it. Also the file's length once it is written there.
struct InPlaceFit {
  // Taken from the cut-scene's entry; an edit in place leaves that entry as it is.
  std::uint64_t offset = 0;
  ByteSpan own;  // what the reader reads of the record now
  bool fits = false;
  // Worked out whether or not the record fits, but used only by InPlace, which runs when it does.
  std::uint64_t newLength = 0;
};

namespace {

InPlaceFit FitInPlace(const TableEditor::State& state, int number, const CutSceneRecord& record) {
  const CutSceneTable& table = state.table;
  const std::uint64_t length = state.fileLength;
  InPlaceFit fit;
  fit.offset = static_cast<std::uint64_t>(table.entries[number - 1].recordOffset);
  const std::uint64_t offset = fit.offset;
  const std::vector<ReadPart> parts = PartsRead(table, length);
  fit.own = RecordRead(parts, number);

  const std::uint64_t size = RecordByteLength(record);
  // The bytes the record would newly take: if it lies at 400 and is read up to 460, a new size of
  // 80 gives 460..480. When it does not grow, the start is at or past the end and the span
  // overlaps nothing.
  const ByteSpan grown{std::max(fit.own.end, offset), offset + size};
  std::vector<ByteSpan> taken;
  for (const ReadPart& each : parts) {
    if (!IsRecord(each, number)) {
      // The part's whole extent counts and not just its read, since a part that runs past the end
      // of the file reads zeros there, and growing the file under it would change them.
      taken.push_back({each.part.offset, each.part.offset + each.part.size});
    }
  }
  // Bytes that no read covers are kept as they are, so a record may not grow over them either.
  for (const UncoveredRun& run : *state.uncovered) {
    taken.push_back({run.offset, run.offset + run.bytes.size()});
  }
  const bool free = !OverlapsAny(grown, taken);

  // What the reader takes of the new record from a file of the same length; any byte of it past
  // that, which is not zero, needs the file to grow.
  CutSceneTable placed;
  // A table that ends with this cut-scene, so that its record is the last part listed, which
  // back() below depends on.
  placed.recordCount = number;
  placed.entries[number - 1].recordOffset = table.entries[number - 1].recordOffset;
  placed.records[number - 1] = record;
  const ByteSpan read = PartsRead(placed, length).back().read;
  // At least offset, so that the subtraction below cannot wrap where the read is empty.
  const std::uint64_t readEnd = std::max(read.end, offset);
  const Bytes after = RecordBytes(record);
  // With a record of 60 bytes at 1000 and a read that ends at 1040, bytes 40 to 59 are tested. If
  // one of them is not zero, the file grows to 1060; if all are zero, the reader supplies them and
  // the length stays.
  const bool pastTheEnd = std::any_of(
      after.begin() + static_cast<std::ptrdiff_t>(std::min(readEnd - offset, after.size())),
      after.end(), [](std::uint8_t byte) { return byte != 0; });
  // A record that starts exactly at the end of the file may still be written, as it leaves no gap.
  fit.fits = free && !(pastTheEnd && offset > length);
  fit.newLength = pastTheEnd ? std::max(length, offset + after.size()) : length;
  return fit;
}

// The parts that read something else in after than in before, but the record of cut-scene
// number, and of the entries in written (whose record offsets the edit sets), their record
// offsets. read: the cut-scenes that after holds, all where the reading succeeded.
Sharers Changes(const CutSceneTable& before, const CutSceneTable& after, int number,
                const std::vector<int>& written, int read) {
  // Compares what is read and not where bytes moved, so a record that overlaps the edited one
  // shows up here as soon as its contents differ. With read at 0, only the header and the entries
  // are compared.
  Sharers changes;
  changes.header = before.header != after.header;
  for (int each = 1; each <= kTableEntryCount; ++each) {
    const TableEntry& was = before.entries[each - 1];
    const TableEntry& is = after.entries[each - 1];
    const bool isWritten = std::find(written.begin(), written.end(), each) != written.end();
    // The offset of a written entry is meant to change, so for it only a different second word
    // counts.
    if (isWritten ? was.secondWord != is.secondWord : was != is) changes.entries.push_back(each);
  }
  for (int each = 1; each <= read; ++each) {
    if (each != number && before.record(each) != after.record(each)) {
      changes.cutScenes.push_back(each);
    }
  }
  return changes;
}

}  // namespace

// A count of exactly kMaxActorCount is a full list. The other counts that WithActorAdded refuses,
// negative or above that maximum, get the second wording.
std::string DescribeActorAddRefusal(const ActorAddRefusal& refusal) {
  if (refusal.actorCount == kMaxActorCount) {
    return "it has " + std::to_string(kMaxActorCount) + " actors, the most that is read";
  }
  return "its actor count, " + std::to_string(refusal.actorCount) + ", lists no actors";
}

// Works on its own copy, as the other With... functions do, so the caller's record is unchanged
// and the table too, until the result is given to TableEditor::Apply.
CutSceneRecord WithRecordField(CutSceneRecord record, TableField field, std::int64_t value) {
  if (field == TableField::ActorCount) {
    // The count goes with the actor list, which the other edits keep in step with it.
    throw std::invalid_argument("only the frame count and the values are set this way");
  }
  SetField(record, field, value);
  return record;
}

CutSceneRecord WithActorField(CutSceneRecord record, std::size_t index, TableField field,
                              std::int64_t value) {
  // The field and the value are checked before the index.
  std::vector<ActorEntry>& actors = record.actorEntries;
  // An index past the list gets a blank entry, so that SetField still checks the field and the
  // value; at() then throws for the index.
  ActorEntry actor = index < actors.size() ? actors[index] : ActorEntry{};
  SetField(actor, field, value);
  actors.at(index) = actor;
  return record;
}

// An index equal to the list's size appends, and a larger one throws. The count is tested before
// the index, so a full list is refused whatever the index is.
Result<CutSceneRecord, ActorAddRefusal> WithActorAdded(CutSceneRecord record, std::size_t index,
                                                       const ActorEntry& actor) {
  if (record.actorCount < 0 || record.actorCount >= kMaxActorCount) {
    return ActorAddRefusal{record.actorCount};
  }
  if (index > record.actorEntries.size()) throw std::out_of_range("no such place in the list");
  record.actorEntries.insert(record.actorEntries.begin() + static_cast<std::ptrdiff_t>(index),
                             actor);
  ++record.actorCount;
  return record;
}

// Count and list shrink together. Removing the last actor leaves a count of 0, which makes the
// cut-scene Empty.
CutSceneRecord WithActorRemoved(CutSceneRecord record, std::size_t index) {
  if (index >= record.actorEntries.size()) throw std::out_of_range("no such actor");
  record.actorEntries.erase(record.actorEntries.begin() + static_cast<std::ptrdiff_t>(index));
  --record.actorCount;
  return record;
}

CutSceneRecord WithActorsSwapped(CutSceneRecord record, std::size_t index) {
  // The actor at index trades places with the one after it, so the last index has no partner and
  // throws.
  if (index + 1 >= record.actorEntries.size()) throw std::out_of_range("no such actors");
  std::swap(record.actorEntries[index], record.actorEntries[index + 1]);
  return record;
}

// With cut-scenes 3 and 5, the header and entry 7, the text is "cut-scenes 3 and 5, the header and
// entry 7 of the offset table". No sharers give an empty text.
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

namespace {

// One overload for each kind of EditFailure: std::visit does not compile if a kind has none.
struct EditFailureText {
  std::string operator()(const BuildFailure& failure) const {
    return DescribeBuildFailure(failure);
  }
  std::string operator()(const TableFailure& failure) const {
    return DescribeTableFailure(failure);
  }
  std::string operator()(const NotAsGiven& failure) const {
    return "cut-scene " + std::to_string(failure.cutSceneNumber) +
           " would then read its record from offset " + std::to_string(failure.recordOffset) +
           ", not the record as edited";
  }
  std::string operator()(const OthersChange& failure) const {
    return "a copy of its own would change " + DescribeSharers(failure.parts) +
           " too, which read where it lies";
  }
};

}  // namespace

std::string DescribeEditFailure(const EditFailure& failure) {
  return std::visit(EditFailureText{}, failure);
}

// The uncovered runs are compared by pointer first, which spares comparing their bytes when two
// states share them. A state without runs equals only another without them.
bool TableEditor::State::operator==(const State& other) const {
  const bool sameUncovered =
      uncovered == other.uncovered ||
      (uncovered != nullptr && other.uncovered != nullptr && *uncovered == *other.uncovered);
  return fileLength == other.fileLength && table.header == other.table.header &&
         table.entries == other.table.entries && table.records == other.table.records &&
         table.recordCount == other.table.recordCount && sameUncovered;
}

// The uncovered bytes are read here, once. The editor keeps them with the table and the length and
// not the file, as these are what later builds are made from.
Result<TableEditor, IoFailure> TableEditor::Open(const RandomAccessFile& file,
                                                 const CutSceneTable& table) {
  auto uncovered = UncoveredRuns(file, table);
  if (!uncovered) return uncovered.error();
  return TableEditor(
      State{table, file.Size(),
            std::make_shared<const std::vector<UncoveredRun>>(std::move(uncovered).value())});
}

// Every entry keeps its offset here, so a build puts each record back where it was. Moved and
// LaidOut clear offsets in the image to have new places chosen.
TableImage TableEditor::ImageOf(const State& state) const {
  TableImage image;
  image.header = state.table.header;
  for (std::size_t i = 0; i < image.entries.size(); ++i) {
    image.entries[i] = {state.table.entries[i].recordOffset, state.table.entries[i].secondWord};
  }
  image.records.assign(state.table.records.begin(),
                       state.table.records.begin() + state.table.recordCount);
  image.fileLength = state.fileLength;
  if (state.uncovered != nullptr) image.uncovered = *state.uncovered;
  return image;
}

TableImage TableEditor::Image() const { return ImageOf(state_); }

Result<SparseBytes, BuildFailure> TableEditor::Build(const State& state) const {
  return BuildTable(ImageOf(state));
}

Result<SparseBytes, BuildFailure> TableEditor::Built() const {
  // Current only tells that a build failed, so the build is run again below to get the failure
  // itself.
  if (const SparseBytesFile* current = Current()) return current->content();
  return Build(state_);
}

Result<SparseBytes, BuildFailure> TableEditor::BuiltOf(const State& state) const {
  return Build(state);
}

// Builds the state's bytes at most once for each generation_ when the build succeeds; a failed
// build is not kept and gives null. The pointer is into the cache, so it must not be held across a
// change of state.
const SparseBytesFile* TableEditor::Current() const {
  if (!built_ || built_->first != generation_) {
    auto built = Build(state_);
    if (!built) return nullptr;
    built_.emplace(generation_, SparseBytesFile(std::move(built).value()));
  }
  return &built_->second;
}

// Makes the trial's state from what the reader finds in the bytes, not from what the edit meant to
// write. The cut-scenes in given must read back as record, and those in written have had their
// record offsets set. Where failure is set, the state is only partly filled and must not be
// committed.
TableEditor::Trial TableEditor::ReadBack(int number, const CutSceneRecord& record,
                                         const RandomAccessFile& bytes,
                                         const std::vector<int>& given,
                                         const std::vector<int>& written,
                                         EditOutcome outcome) const {
  Trial trial;
  trial.outcome = std::move(outcome);
  State& next = trial.state;
  next.fileLength = bytes.Size();
  auto header = ReadTableHeader(bytes);
  if (!header) {
    trial.failure = TableFailure(header.error());
    return trial;
  }
  next.table.header = std::move(header).value();
  if (auto read = ReadCutSceneRecords(bytes, state_.table.recordCount, next.table); !read) {
    // Entries are all read before any record: the parts that would change so are known.
    trial.changes = Changes(state_.table, next.table, number, written, 0);
    trial.failure = read.error();
    return trial;
  }
  trial.changes = Changes(state_.table, next.table, number, written, next.table.recordCount);
  // Catches a record that does not survive its own edit, for instance where another patch or the
  // way it is read alters it.
  for (int each : given) {
    if (each <= next.table.recordCount && next.table.record(each) != record) {
      trial.failure = NotAsGiven{each, next.table.entries[each - 1].recordOffset};
      return trial;
    }
  }
  // Found again from the new bytes, because a record that moved, grew or shrank changes which
  // bytes are read.
  auto uncovered = UncoveredRuns(bytes, next.table);
  if (!uncovered) {
    trial.failure = TableFailure(uncovered.error());
    return trial;
  }
  next.uncovered = std::make_shared<const std::vector<UncoveredRun>>(std::move(uncovered).value());
  return trial;
}

TableEditor::Trial TableEditor::Patched(int number, const CutSceneRecord& record,
                                        const std::vector<ByteRun>& patches, std::uint64_t length,
                                        const std::vector<int>& written,
                                        EditOutcome outcome) const {
  const SparseBytesFile* current = Current();
  if (current == nullptr) {
    Trial trial;
    trial.failure = Build(state_).error();
    return trial;
  }
  const PatchedFile patched(*current, patches, length);
  // An edit in place sets no offsets, so only the edited cut-scene is checked; after a move, each
  // one that moved must read the new record.
  const std::vector<int> given = written.empty() ? std::vector<int>{number} : written;
  return ReadBack(number, record, patched, given, written, std::move(outcome));
}

TableEditor::Trial TableEditor::InPlace(int number, const CutSceneRecord& record,
                                        const InPlaceFit& fit) const {
  const Bytes before = RecordBytes(state_.table.record(number));
  const Bytes after = RecordBytes(record);
  // What the record no longer takes of what it read becomes zero where nothing else reads it;
  // then the record's bytes that differ from what it read, and all it takes beyond that.
  const std::vector<ReadPart> parts = PartsRead(state_.table, state_.fileLength);
  // The tail given up by a shorter record: read as 400..460 and now 40 bytes long, it frees
  // 440..460. For a longer record the span is inverted and nothing is zeroed.
  const ByteSpan freed{std::max(fit.own.start, fit.offset + after.size()), fit.own.end};
  std::vector<ByteRun> patches = ZerosWhereNoneReads(freed, ReadsBesides(parts, {number}));
  for (std::size_t i = 0; i < after.size();) {
    const std::uint64_t at = fit.offset + i;
    const auto differs = [&](std::size_t j) {
      // A byte past what was read from the file is written even if its value is the same, since
      // the file did not supply the old one. Elsewhere equal bytes are skipped: if only bytes 4
      // and 5 differ, the result is one patch of two bytes.
      return fit.offset + j >= fit.own.end || j >= before.size() || before[j] != after[j];
    };
    if (!differs(i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < after.size() && differs(end)) ++end;
    patches.push_back({at, Bytes(after.begin() + static_cast<std::ptrdiff_t>(i),
                                 after.begin() + static_cast<std::ptrdiff_t>(end))});
    i = end;
  }
  const std::int32_t offset = state_.table.entries[number - 1].recordOffset;
  return Patched(number, record, patches, fit.newLength, {}, EditOutcome{false, offset, {}, {}});
}

// With together set, all cut-scenes whose entries hold the same record offset move along and go on
// sharing the record. Without it only number moves, and the others keep reading the old place.
TableEditor::Trial TableEditor::Moved(int number, const CutSceneRecord& record,
                                      bool together) const {
  // Placed as a build places a record without an offset, then written there, with its entry
  // (and those of the cut-scenes that move along) pointing at it.
  TableImage image = ImageOf(state_);
  image.entries[number - 1].recordOffset.reset();
  image.records[number - 1] = record;
  auto places = PlaceRecords(image);
  if (!places) {
    Trial trial;
    trial.failure = places.error();
    return trial;
  }
  const std::uint64_t offset = places.value().offsets[number - 1].value();
  EditOutcome outcome{true, static_cast<std::int32_t>(offset), {}, {}};
  const std::int32_t oldOffset = state_.table.entries[number - 1].recordOffset;
  // Counting upwards leaves cutScenesMoved in ascending order, which the binary search in Commit
  // needs.
  for (int each = 1; each <= state_.table.recordCount; ++each) {
    const bool samePlace = state_.table.entries[each - 1].recordOffset == oldOffset;
    if (each == number || (together && samePlace)) outcome.cutScenesMoved.push_back(each);
  }
  // The old place becomes zero where nothing that stays reads it.
  const std::vector<ReadPart> parts = PartsRead(state_.table, state_.fileLength);
  // The zeros come first, so the record and the offsets written after them win wherever they
  // overlap.
  std::vector<ByteRun> patches =
      ZerosWhereNoneReads(RecordRead(parts, number), ReadsBesides(parts, outcome.cutScenesMoved));
  patches.push_back({offset, RecordBytes(record)});
  for (int each : outcome.cutScenesMoved) patches.push_back(RecordOffsetAt(each, offset));
  // A copy, because outcome is moved from in the same call that passes this list.
  const std::vector<int> written = outcome.cutScenesMoved;
  return Patched(number, record, patches, places.value().fileLength, written, std::move(outcome));
}

// Records that shared bytes no longer do afterwards, and the uncovered bytes and the old file
// length are dropped. Prepare uses this only for a file too short to hold its own header and
// offset table.
TableEditor::Trial TableEditor::LaidOut(int number, const CutSceneRecord& record) const {
  // Every record gets a place of its own after the offset table, as a build places records
  // without offsets; each entry keeps its second word.
  TableImage image = ImageOf(state_);
  image.uncovered.clear();
  image.fileLength.reset();
  for (PlannedEntry& entry : image.entries) entry.recordOffset.reset();
  image.records[number - 1] = record;
  auto built = BuildTable(image);
  if (!built) {
    Trial trial;
    trial.failure = built.error();
    return trial;
  }
  std::vector<int> written;
  // All entries count as written, since each may get a new offset; otherwise Changes would report
  // them as harm done to others.
  for (int each = 1; each <= kTableEntryCount; ++each) written.push_back(each);
  const SparseBytesFile bytes(std::move(built).value());
  Trial trial = ReadBack(number, record, bytes, {number}, written, {});
  // The build chose the places, so the offset is known only from the entry read back.
  trial.outcome.recordOffset = trial.state.table.entries[number - 1].recordOffset;
  trial.outcome.laidOut = true;
  return trial;
}

// Keeps the last edit worked out, so Apply after Plan with the same arguments does not repeat the
// trials. The reference is to prepared_, which the next different call replaces and Commit clears.
TableEditor::Prepared& TableEditor::Prepare(int number, const CutSceneRecord& record) const {
  if (prepared_ && prepared_->generation == generation_ && prepared_->number == number &&
      prepared_->record == record) {
    return *prepared_;
  }
  Prepared prepared{generation_, number, record, {}, std::nullopt, std::nullopt};
  EditPlan& plan = prepared.plan;
  // An equal record leaves the plan without changes and without trials, and Apply returns before
  // it looks for one.
  if (state_.table.record(number) != record) {
    plan.changes = true;
    if (state_.fileLength < static_cast<std::uint64_t>(kHeaderAndOffsetTableLength)) {
      // Too short for its own header and offset table: laid out anew, whatever is shared.
      Trial laidOut = LaidOut(number, record);
      // There is no other way to place the record here, so one failure refuses both choices.
      if (laidOut.failure) {
        plan.togetherRefusal = laidOut.failure;
        plan.ownCopyRefusal = laidOut.failure;
      }
      prepared.together = std::move(laidOut);
    } else {
      const InPlaceFit fit = FitInPlace(state_, number, record);
      const bool fits = fit.fits;
      Trial together = fits ? InPlace(number, record, fit) : Moved(number, record, true);
      plan.moves = !fits;
      // A copy of its own is tried only when the first trial fails or would change something else.
      // It too is refused if other parts would read differently, as with a part that overlaps the
      // entry being changed.
      if (together.failure || !together.changes.empty()) {
        plan.shared = together.changes;
        for (int each : together.outcome.cutScenesMoved) {
          if (each != number) plan.movingAlong.push_back(each);
        }
        plan.togetherRefusal = together.failure;
        Trial own = Moved(number, record, false);
        if (own.failure) {
          plan.ownCopyRefusal = own.failure;
        } else if (!own.changes.empty()) {
          plan.ownCopyRefusal = OthersChange{own.changes};
        }
        prepared.ownCopy = std::move(own);
      }
      prepared.together = std::move(together);
    }
  }
  prepared_ = std::move(prepared);
  return *prepared_;
}

EditPlan TableEditor::Plan(int number, const CutSceneRecord& record) const {
  return Prepare(number, record).plan;
}

// An unchanged record succeeds without adding a step to undo. The sharing choice matters only
// where the plan asks for one; otherwise the trial made together is committed.
Result<EditOutcome, EditFailure> TableEditor::Apply(int number, const CutSceneRecord& record,
                                                    SharedEdit sharing) {
  Prepared& prepared = Prepare(number, record);
  const EditPlan& plan = prepared.plan;
  if (!plan.changes) {
    return EditOutcome{false, state_.table.entries[number - 1].recordOffset, {}, {}};
  }
  if (auto refusal = plan.Refusal()) return *refusal;
  if (plan.Asks() && sharing == SharedEdit::OwnCopy) {
    if (plan.ownCopyRefusal) return *plan.ownCopyRefusal;
    return Commit(number, std::move(*prepared.ownCopy));
  }
  if (plan.togetherRefusal) return *plan.togetherRefusal;
  return Commit(number, std::move(*prepared.together));
}

Result<EditOutcome, EditFailure> TableEditor::Commit(int number, Trial trial) {
  // The state read again builds, as the bytes it was read from: else the edit is not made.
  auto built = Build(trial.state);
  if (!built) return EditFailure(built.error());
  EditOutcome outcome = std::move(trial.outcome);
  // Lists the cut-scenes whose record or entry now differs although they neither were edited nor
  // moved along.
  for (int each = 1; each <= state_.table.recordCount; ++each) {
    if (state_.table.record(each) == trial.state.table.record(each) &&
        state_.table.entries[each - 1] == trial.state.table.entries[each - 1]) {
      continue;
    }
    if (each != number &&
        !std::binary_search(outcome.cutScenesMoved.begin(), outcome.cutScenesMoved.end(), each)) {
      outcome.alsoChanged.push_back(each);
    }
  }
  // Drops the undone steps, which no longer follow from the new state: with three steps and two
  // undone, done_ is 1, so one step stays and the new one becomes the second.
  steps_.resize(done_);
  steps_.push_back(Step{number, state_, trial.state});
  ++done_;
  state_ = std::move(trial.state);
  // Must go up with every change of state_, or the caches would answer for the state before.
  ++generation_;
  prepared_.reset();
  built_.emplace(generation_, SparseBytesFile(std::move(built).value()));
  return outcome;
}

// The step stays in the list for Redo. The generation goes up here as well and not back, so a
// number is not used twice and bytes cached for another state cannot match. Returns the cut-scene
// the step edited, or nothing if there is no step.
std::optional<int> TableEditor::Undo() {
  if (!CanUndo()) return std::nullopt;
  const Step& step = steps_[--done_];
  state_ = step.before;
  ++generation_;
  return step.number;
}

std::optional<int> TableEditor::Redo() {
  if (!CanRedo()) return std::nullopt;
  // Steps before done_ are applied and those from done_ on are undone, so this takes the first
  // undone one and then counts it as applied.
  const Step& step = steps_[done_++];
  state_ = step.after;
  ++generation_;
  return step.number;
}

}  // namespace quindle
