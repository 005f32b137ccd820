/*
 * Builds the lines of text that say what is odd about a package or a cut-scene table, and leaves
 * printing to the caller. PackageFindings judges the compressed stream, TableFindings the offsets
 * and records of a table, and UnshownRecordFindings the records beyond those the viewer shows.
 * TableFindings hands one vector to helpers that append to it, so the order of the calls is the
 * order of the lines. Cut-scene numbers start at 1 and entries at 0, hence number - 1 wherever an
 * offset is fetched. Positions are unsigned 64-bit numbers, so records are looked at only up to
 * ReadCount, before the first negative offset.
 */
#include "cli/findings.h"

#include <algorithm>

namespace quindle::cli {
namespace {

// Byte range [begin, end) of the file.
struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

std::string CutScenePrefix(int number) { return "cut-scene " + std::to_string(number) + ": "; }

// Names the last byte itself, so [100, 124) reads "bytes 100 to 123". The range must not be empty,
// since an end of 0 would wrap around in the unsigned subtraction.
std::string RangeText(ByteRange range) {
  return "bytes " + std::to_string(range.begin) + " to " + std::to_string(range.end - 1);
}

// The bytes a read record covers: its 24 bytes and the actor entries that were read.
ByteRange RecordExtent(std::int32_t offset, const CutSceneRecord& record) {
  // The offset must not be negative here: the cast would turn -1 into a position near 2^64.
  const auto begin = static_cast<std::uint64_t>(offset);
  return {begin, begin + RecordByteLength(record)};
}

// The cases exclude one another, so an offset gives at most one line. The negative test has to
// come first, because the cast in the last test would make a negative offset look huge. In a table
// of 1000 bytes, offset 1000 is past the end and 999 is not.
void AddOffsetFindings(int number, std::int32_t offset, std::uint64_t tableSize,
                       std::vector<std::string>& findings) {
  if (offset < 0) {
    findings.push_back(CutScenePrefix(number) + "record offset " + std::to_string(offset) +
                       " is negative; the viewer cannot read the table");
  } else if (offset < kHeaderAndOffsetTableLength) {
    findings.push_back(CutScenePrefix(number) + "record offset " + std::to_string(offset) +
                       " lies in the header or the offset table (below " +
                       std::to_string(kHeaderAndOffsetTableLength) +
                       "); the record is read from those bytes");
  } else if (static_cast<std::uint64_t>(offset) >= tableSize) {
    findings.push_back(CutScenePrefix(number) + "record offset " + std::to_string(offset) +
                       " is at or past the end of the table (" + std::to_string(tableSize) +
                       " bytes); it reads as an empty cut-scene");
  }
}

void AddRecordFindings(int number, std::int32_t offset, const CutSceneRecord& record,
                       std::uint64_t tableSize, GameVersion version, const ObjectIdTables* names,
                       std::vector<std::string>& findings) {
  const std::string prefix = CutScenePrefix(number);
  const ByteRange extent = RecordExtent(offset, record);
  // A record that begins at or past the end has its line from AddOffsetFindings already, so this
  // takes only one that begins inside and ends outside. In a table of 1000 bytes, a record without
  // actors at 980 covers bytes 980 to 1003 and is reported; one at 976 ends exactly at 1000 and is
  // not.
  if (extent.begin < tableSize && extent.end > tableSize) {
    findings.push_back(prefix + "the record and its " + std::to_string(record.actorEntries.size()) +
                       " actor entries (" + RangeText(extent) +
                       ") run past the end of the table (" + std::to_string(tableSize) +
                       " bytes); what is missing reads as zero");
  }
  // A count of 0 is an "Empty" cut-scene, a row like any other.
  if (record.actorCount < 0 || record.actorCount > kMaxActorCount) {
    findings.push_back(prefix + "actor count " + std::to_string(record.actorCount) +
                       " is outside 0.." + std::to_string(kMaxActorCount) +
                       "; no actors are listed");
  }
  // Goes by the entries that were read, not by actorCount, which may be negative or too large.
  for (std::size_t i = 0; i < record.actorEntries.size(); ++i) {
    const int slot = record.actorEntries[i].objectSlot;
    const std::string actorPrefix =
        prefix + "actor " + std::to_string(i + 1) + ": object slot " + std::to_string(slot);
    // The range is tested before the lookup, so ObjectName is asked only about slots from 0 to
    // kObjectSlotCount - 1. The slot for "no object" is in range but has no name to look up.
    if (slot < kNoObjectSlot || slot >= kObjectSlotCount) {
      findings.push_back(actorPrefix + " is outside -1.." + std::to_string(kObjectSlotCount - 1));
    } else if (slot != kNoObjectSlot && names != nullptr &&
               names->ObjectName(version, slot).empty()) {
      findings.push_back(actorPrefix + " has no name for game version " + std::to_string(version));
    }
  }
}

// Each read record whose bytes within the table overlap those of records before it, with the
// cut-scenes it overlaps: one line per record, however many share its bytes.
void AddOverlapFindings(const CutSceneTable& table, int readCount, std::uint64_t tableSize,
                        std::vector<std::string>& findings) {
  // Two records that would meet only past the end of the table share no bytes of it, so extents
  // are cut there. A record that begins past the end gets an end below its begin, such as [1200,
  // 1000), which the overlap test cannot match.
  auto clippedExtent = [&](int number) {
    ByteRange extent = RecordExtent(table.entries[number - 1].recordOffset, table.record(number));
    extent.end = std::min(extent.end, tableSize);
    return extent;
  };
  for (int number = 2; number <= readCount; ++number) {
    const ByteRange extent = clippedExtent(number);
    std::string earlier;
    int earlierCount = 0;
    for (int before = 1; before < number; ++before) {
      const ByteRange other = clippedExtent(before);
      // Two ranges share a byte when the later begin lies below the earlier end. [100, 148) and
      // [124, 172) give 124 < 148 and overlap; [100, 124) and [124, 148) give 124 < 124 and only
      // touch.
      if (std::max(extent.begin, other.begin) < std::min(extent.end, other.end)) {
        earlier += (earlierCount++ == 0 ? "" : ", ") + std::to_string(before);
      }
    }
    if (earlierCount > 0) {
      findings.push_back(CutScenePrefix(number) + "its record (" + RangeText(extent) +
                         (earlierCount == 1 ? ") overlaps the record of cut-scene "
                                            : ") overlaps the records of cut-scenes ") +
                         earlier);
    }
  }
}

// Reading stops at the first negative offset; the records from there on were not read.
int ReadCount(int recordCount, const Status<TableFailure>& readStatus) {
  // If cut-scene 7 has the negative offset, records 1 to 6 were read and the result is 6. Any
  // other failure leaves recordCount as it is, and the minimum keeps a number beyond recordCount
  // from raising it.
  if (!readStatus) {
    if (const auto* negative = std::get_if<NegativeRecordOffset>(&readStatus.error())) {
      return std::min(recordCount, negative->cutSceneNumber - 1);
    }
  }
  return recordCount;
}

}  // namespace

std::vector<std::string> PackageFindings(const PakInspection& inspection) {
  std::vector<std::string> findings;
  const std::uint64_t given = inspection.inflatedSize;
  const std::string givenText = std::to_string(given) + " bytes";
  std::string fault;
  // Only the first fault that applies is told. The sizes are compared last, for a stream that came
  // to its end undamaged, where a difference is the only thing left to report.
  if (inspection.checkValueWrong) {
    fault = "gives all its " + givenText + ", but they do not match its check value";
  } else if (inspection.streamDamaged) {
    fault = "is damaged after giving " + givenText;
  } else if (!inspection.streamComplete) {
    fault = "is cut short after giving " + givenText;
  } else if (given != static_cast<std::uint64_t>(inspection.declaredSize)) {
    fault = "inflates to " + givenText;
  }
  if (!fault.empty()) {
    // The unpacked table always has the declared size: what the stream gave, cut there or
    // followed by zeros.
    const auto declared = static_cast<std::uint64_t>(inspection.declaredSize);
    // With 1000 bytes declared, a stream that gave 1000 leaves the table complete even if its
    // check value is wrong, 1200 is cut at 1000, and after 700 the bytes from 700 on are zero.
    const std::string meaning =
        given == declared  ? "the table is complete"
        : given > declared ? "the table is cut at the declared size"
                           : "the table reads as zero from byte " + std::to_string(given) + " on";
    findings.push_back("package: the compressed stream " + fault + "; the package declares " +
                       std::to_string(inspection.declaredSize) + ", so " + meaning);
  }
  if (inspection.trailingBytes > 0) {
    findings.push_back("package: " + std::to_string(inspection.trailingBytes) +
                       " bytes follow the end of the compressed stream; they are ignored");
  }
  return findings;
}

std::vector<std::string> TableFindings(const CutSceneTable& table, int recordCount,
                                       std::uint64_t tableSize,
                                       const Status<TableFailure>& readStatus, GameVersion version,
                                       const ObjectIdTables* names) {
  const int readCount = ReadCount(recordCount, readStatus);
  std::vector<std::string> findings;
  for (int number = 1; number <= recordCount; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    AddOffsetFindings(number, offset, tableSize, findings);
    // Past readCount the offset may be negative and the record was not read, so only the offset
    // check above applies.
    if (number <= readCount) {
      AddRecordFindings(number, offset, table.record(number), tableSize, version, names, findings);
    }
  }
  AddOverlapFindings(table, readCount, tableSize, findings);
  // With 44 records and the first negative offset at cut-scene 44, the line names that one alone;
  // at cut-scene 41 it says "cut-scenes 41 to 44".
  if (readCount < recordCount) {
    const std::string unread =
        readCount + 1 == recordCount
            ? "cut-scene " + std::to_string(recordCount)
            : "cut-scenes " + std::to_string(readCount + 1) + " to " + std::to_string(recordCount);
    findings.push_back(unread +
                       ": records not read, since reading stops at the first negative record "
                       "offset; only their offsets were checked");
  }
  return findings;
}

std::vector<std::string> UnshownRecordFindings(const CutSceneTable& allRecords, int shownCount,
                                               std::uint64_t tableSize,
                                               const Status<TableFailure>& readStatus) {
  std::vector<std::string> findings;
  // Counts over the full table, as allRecords was read. A negative offset among the shown
  // cut-scenes, say at 10, gives 9, and with 30 shown the loop below does not run at all.
  const int readCount = ReadCount(kTableEntryCount, readStatus);
  for (int number = shownCount + 1; number <= readCount; ++number) {
    const std::int32_t offset = allRecords.entries[number - 1].recordOffset;
    // Entries left zero, or pointing at the header, hold no record of their own.
    if (offset < kHeaderAndOffsetTableLength || static_cast<std::uint64_t>(offset) >= tableSize) {
      continue;
    }
    const std::int16_t actorCount = allRecords.record(number).actorCount;
    // Only a count of exactly 0 is passed over; a negative one is reported as well.
    if (actorCount == 0) continue;
    findings.push_back(CutScenePrefix(number) + "actor count " + std::to_string(actorCount) +
                       ", but the viewer shows only cut-scenes 1 to " + std::to_string(shownCount) +
                       " of a package");
  }
  return findings;
}

}  // namespace quindle::cli
