/*
 * Lists how two cut-scene tables differ and words each difference as one line of text.
 * CompareTableModels compares the decoded fields; CompareTables adds the file lengths and then the
 * raw bytes at places that decoding did not cover in at least one of the files. Everything is
 * appended to one vector, so the results run from header and record count through the cut-scenes
 * in number order to the uncovered bytes. ByteComparison holds back its latest range, so it needs
 * a Finish after the last Compare.
 */
#include "cutscene/table_diff.h"

#include <algorithm>
#include <span>
#include <utility>

#include "common/text.h"
#include "cutscene/table_image.h"

namespace quindle {
namespace {

// The fields in which a and b, an entry or a record, differ, in the order given.
template <typename Owner>
void CompareFields(int number, std::span<const FieldLayout> fields, const Owner& a, const Owner& b,
                   std::vector<TableDifference>& differences) {
  for (const FieldLayout& each : fields) {
    const std::int64_t valueA = FieldValue(a, each.field);
    const std::int64_t valueB = FieldValue(b, each.field);
    if (valueA != valueB)
      differences.emplace_back(FieldChanged{number, each.field, valueA, valueB});
  }
}

// Actors are matched by position, not by object: one inserted at the front shows as changes all
// along the list and one addition at its end. With 2 actors in a and 3 in b, indexes 0 and 1 are
// compared and index 2 is added. At most one of the last two loops runs.
void CompareActors(int number, const std::vector<ActorEntry>& a, const std::vector<ActorEntry>& b,
                   std::vector<TableDifference>& differences) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t index = 0; index < common; ++index) {
    if (a[index] != b[index])
      differences.emplace_back(ActorChanged{number, index, a[index], b[index]});
  }
  for (std::size_t index = common; index < b.size(); ++index) {
    differences.emplace_back(ActorAdded{number, index, b[index]});
  }
  for (std::size_t index = common; index < a.size(); ++index) {
    differences.emplace_back(ActorRemoved{number, index, a[index]});
  }
}

void CompareRecords(int number, const CutSceneRecord& a, const CutSceneRecord& b,
                    std::vector<TableDifference>& differences) {
  // Going between zero and any other count is reported as a change of presence in place of a count
  // change: 0 to 3 gives PresenceChanged, 3 to 5 gives FieldChanged. A negative count is treated
  // as present.
  if ((a.actorCount == 0) != (b.actorCount == 0)) {
    differences.emplace_back(PresenceChanged{number, a.actorCount, b.actorCount});
  } else if (a.actorCount != b.actorCount) {
    differences.emplace_back(
        FieldChanged{number, TableField::ActorCount, a.actorCount, b.actorCount});
  }
  // The fields after the actor count, which is compared above.
  static_assert(FieldsOf(FieldOwner::Record).front().field == TableField::ActorCount);
  // Skipping the first field avoids reporting the actor count twice; the assertion above stops the
  // build if another field is moved to the front.
  CompareFields(number, FieldsOf(FieldOwner::Record).subspan(1), a, b, differences);
  CompareActors(number, a.actorEntries, b.actorEntries, differences);
}

// The places uncovered in either of two files, in file order, overlapping ones joined.
std::vector<ByteSpan> UnionOf(std::vector<ByteSpan> spans, const std::vector<ByteSpan>& more) {
  spans.insert(spans.end(), more.begin(), more.end());
  std::sort(spans.begin(), spans.end(),
            [](const ByteSpan& x, const ByteSpan& y) { return x.start < y.start; });
  std::vector<ByteSpan> joined;
  for (const ByteSpan& span : spans) {
    // Ends are exclusive, so 10..20 and 20..30 touch and become 10..30. Left apart, they would
    // split a run of differing bytes, since Compare closes the open range at each new span.
    if (!joined.empty() && span.start <= joined.back().end) {
      // The maximum is needed for a span nested in the one before: 10..50 followed by 20..30 must
      // still end at 50.
      joined.back().end = std::max(joined.back().end, span.end);
    } else {
      joined.push_back(span);
    }
  }
  return joined;
}

// Compares the bytes of two files at the places given, in file order, and gathers those that
// differ into ranges of consecutive bytes. Reads in chunks, so that memory stays small whatever
// the files hold; a byte that only one of the files reaches differs.
class ByteComparison {
 public:
  ByteComparison(const RandomAccessFile& a, const RandomAccessFile& b,
                 std::vector<TableDifference>& differences)
      : a_(a), b_(b), differences_(differences) {}

  Status<IoFailure> Compare(ByteSpan span) {
    // A stretch never reaches over the read bytes between two uncovered places.
    Finish();
    // The open range is kept from chunk to chunk, so differing bytes on both sides of a chunk
    // boundary stay in one range. A span of 100000 bytes is read as 65536 and then 34464.
    for (std::uint64_t position = span.start; position < span.end;) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, span.end - position));
      chunkA_.resize(size);
      chunkB_.resize(size);
      auto gotA = a_.ReadAt(position, chunkA_);
      if (!gotA) return gotA.error();
      auto gotB = b_.ReadAt(position, chunkB_);
      if (!gotB) return gotB.error();
      for (std::size_t i = 0; i < size; ++i) {
        const bool inA = i < gotA.value();
        const bool inB = i < gotB.value();
        // The bytes are compared only where both files gave one; a position that neither file
        // reaches counts as equal.
        if (inA != inB || (inA && chunkA_[i] != chunkB_[i])) Differs(position + i);
      }
      position += size;
    }
    return kOk;
  }

  // Reports the range still open.
  void Finish() {
    // Does nothing when no range is open, so calling it repeatedly is harmless.
    if (open_) differences_.emplace_back(open_.value());
    open_.reset();
  }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

  // Positions must arrive in rising order, or the unsigned subtraction below wraps around. It
  // counts the equal bytes in between: after a last position of 10, position 11 has a gap of 0 and
  // 15 a gap of 4. A gap of up to kNearbyDifferingBytes extends the open range, while differing
  // counts just the bytes that really differ.
  void Differs(std::uint64_t position) {
    if (open_ && position - open_->last - 1 <= kNearbyDifferingBytes) {
      open_->last = position;
      ++open_->differing;
      return;
    }
    Finish();
    open_ = UncoveredBytesDiffer{position, position, 1};
  }

  const RandomAccessFile& a_;
  const RandomAccessFile& b_;
  // Borrowed from the caller like the two files, so all three must outlive this object.
  std::vector<TableDifference>& differences_;
  Bytes chunkA_;
  Bytes chunkB_;
  // The range still growing; it reaches the list only through Finish.
  std::optional<UncoveredBytesDiffer> open_;
};

std::string Change(std::int64_t a, std::int64_t b) {
  return std::to_string(a) + " -> " + std::to_string(b);
}

// The object's row in double quotes after a blank, where naming knows it.
std::string NameOf(const ObjectRowOf& rowOf, std::int16_t objectSlot) {
  // Naming is optional: without a lookup, or for a slot it does not know, the text simply has no
  // name.
  if (!rowOf) return {};
  const std::optional<std::string> row = rowOf(objectSlot);
  return row ? " " + QuotedText(*row) : std::string();
}

// People count actors from 1, as they count cut-scenes; the index is the list's, from 0.
std::string ActorText(int cutScene, std::size_t index) {
  return "cut-scene " + std::to_string(cutScene) + ": actor " + std::to_string(index + 1);
}

// "frameOffset 60, objectSlot 11, meshCount 4"
std::string ActorFields(const ActorEntry& actor) {
  std::string text;
  for (const FieldLayout& field : FieldsOf(FieldOwner::Actor)) {
    if (!text.empty()) text += ", ";
    text += std::string(field.name) + " " + std::to_string(FieldValue(actor, field.field));
  }
  return text;
}

struct Describe {
  const ActorNaming& naming;

  std::string operator()(const HeaderChanged& d) const {
    return "header " + QuotedText(d.a) + " -> " + QuotedText(d.b);
  }
  std::string operator()(const RecordCountChanged& d) const {
    return "recordCount " + Change(d.a, d.b);
  }
  std::string operator()(const FieldChanged& d) const {
    const FieldLayout& field = LayoutOf(d.field);
    const std::string meaning =
        field.meaning.empty() ? std::string() : " (" + std::string(field.meaning) + ")";
    return "cut-scene " + std::to_string(d.cutScene) + ": " + std::string(field.name) + meaning +
           " " + Change(d.a, d.b);
  }
  std::string operator()(const PresenceChanged& d) const {
    return "cut-scene " + std::to_string(d.cutScene) + ": became " +
           (d.becamePresent() ? "present" : "Empty") + " (actorCount " + Change(d.a, d.b) + ")";
  }
  std::string operator()(const ActorChanged& d) const {
    // An unchanged slot means one object, named once at the start of the line. Otherwise each slot
    // value is followed by its own name, the old one looked up in a's naming and the new one in
    // b's.
    const bool sameObject = d.a.objectSlot == d.b.objectSlot;
    std::string text = ActorText(d.cutScene, d.index);
    if (sameObject) text += NameOf(naming.a, d.a.objectSlot);
    text += " changed: ";
    std::string changes;
    for (const FieldLayout& field : FieldsOf(FieldOwner::Actor)) {
      const std::int64_t a = FieldValue(d.a, field.field);
      const std::int64_t b = FieldValue(d.b, field.field);
      if (a == b) continue;
      // Slots' values are named after their objects.
      const bool isObjectSlot = field.field == TableField::ObjectSlot;
      if (!changes.empty()) changes += ", ";
      changes += std::string(field.name) + " " + std::to_string(a);
      if (isObjectSlot) changes += NameOf(naming.a, d.a.objectSlot);
      changes += " -> " + std::to_string(b);
      if (isObjectSlot) changes += NameOf(naming.b, d.b.objectSlot);
    }
    return text + changes;
  }
  std::string operator()(const ActorAdded& d) const {
    return ActorText(d.cutScene, d.index) + NameOf(naming.b, d.b.objectSlot) +
           " added: " + ActorFields(d.b);
  }
  std::string operator()(const ActorRemoved& d) const {
    return ActorText(d.cutScene, d.index) + NameOf(naming.a, d.a.objectSlot) +
           " removed: " + ActorFields(d.a);
  }
  std::string operator()(const FileLengthChanged& d) const {
    return "fileLength " + std::to_string(d.a) + " -> " + std::to_string(d.b);
  }
  std::string operator()(const UncoveredBytesDiffer& d) const {
    if (d.first == d.last) return "uncovered byte " + std::to_string(d.first) + " differs";
    // Both ends are inclusive, hence the + 1: first 10, last 15 and two differing bytes give
    // "uncovered bytes 10..15 differ (2 of 6)".
    const std::uint64_t length = d.last - d.first + 1;
    const std::string count = d.differing == length
                                  ? "all " + std::to_string(length)
                                  : std::to_string(d.differing) + " of " + std::to_string(length);
    return "uncovered bytes " + std::to_string(d.first) + ".." + std::to_string(d.last) +
           " differ (" + count + ")";
  }
};

}  // namespace

std::vector<TableDifference> CompareTableModels(const CutSceneTable& a, const CutSceneTable& b) {
  std::vector<TableDifference> differences;
  if (a.header != b.header) differences.emplace_back(HeaderChanged{a.header, b.header});
  if (a.recordCount != b.recordCount) {
    differences.emplace_back(RecordCountChanged{a.recordCount, b.recordCount});
  }
  // Records beyond the smaller count were read for one table at most, and comparing them with
  // zeroed ones would invent differences. With counts 44 and 30, all 44 entries are compared but
  // only records 1 to 30.
  const int bothRead = std::min(a.recordCount, b.recordCount);
  for (int number = 1; number <= kTableEntryCount; ++number) {
    CompareFields(number, FieldsOf(FieldOwner::Entry), a.entries[number - 1], b.entries[number - 1],
                  differences);
    if (number <= bothRead) {
      CompareRecords(number, a.record(number), b.record(number), differences);
    }
  }
  return differences;
}

Result<std::vector<TableDifference>, IoFailure> CompareTables(const ComparedTable& a,
                                                              const ComparedTable& b) {
  std::vector<TableDifference> differences = CompareTableModels(a.table, b.table);
  const std::uint64_t lengthA = a.data.Size();
  const std::uint64_t lengthB = b.data.Size();
  if (lengthA != lengthB) differences.emplace_back(FileLengthChanged{lengthA, lengthB});

  ByteComparison bytes(a.data, b.data, differences);
  // Both tables' spans are needed because a place covered by a record in one file may be uncovered
  // in the other.
  for (const ByteSpan& span :
       UnionOf(UncoveredSpans(a.table, lengthA), UncoveredSpans(b.table, lengthB))) {
    // A read failure gives up the whole result, including the differences already found.
    if (auto compared = bytes.Compare(span); !compared) return compared.error();
  }
  // Without this, a range that is open when the last span ends would be missing from the result.
  bytes.Finish();
  return differences;
}

std::string DescribeTableDifference(const TableDifference& difference, const ActorNaming& naming) {
  return std::visit(Describe{naming}, difference);
}

}  // namespace quindle
