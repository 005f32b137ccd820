#pragma once

// What an edit of a table may change, judged from the bytes before and after it alone, with a
// reading of its own written from the file format (not the program's reader): after an edit,
// every part that the user did not edit (the header, each entry of the offset table, each
// cut-scene's record and actors, zero-filled reads past the end included) reads what it read
// before, unless the question named it; each byte the edit does not write keeps its value; the
// old place of a moved record is zero where nothing reads it; the edited cut-scene reads the
// record it was given. The fuzz target and the tests share it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/io.h"
#include "cutscene/table.h"

namespace quindle::edit_rule {

// The table's bytes as runs: a byte outside them, or past the length, is zero. A short table is
// held whole, so that each byte costs no search.
class Content {
 public:
  static constexpr std::uint64_t kHeldWhole = std::uint64_t{1} << 16;

  explicit Content(const SparseBytes& bytes) : bytes_(bytes) {
    std::sort(bytes_.runs.begin(), bytes_.runs.end(),
              [](const ByteRun& a, const ByteRun& b) { return a.offset < b.offset; });
    if (bytes_.length <= kHeldWhole) {
      whole_.assign(static_cast<std::size_t>(bytes_.length), 0);
      for (const ByteRun& run : bytes_.runs) {
        for (std::size_t i = 0; i < run.bytes.size() && run.offset + i < bytes_.length; ++i) {
          whole_[static_cast<std::size_t>(run.offset + i)] = run.bytes[i];
        }
      }
    }
  }
  std::uint64_t length() const { return bytes_.length; }
  const std::vector<ByteRun>& runs() const { return bytes_.runs; }

  std::uint8_t At(std::uint64_t at) const {
    if (at >= bytes_.length) return 0;
    if (!whole_.empty()) return whole_[static_cast<std::size_t>(at)];
    auto after = std::upper_bound(
        bytes_.runs.begin(), bytes_.runs.end(), at,
        [](std::uint64_t place, const ByteRun& run) { return place < run.offset; });
    if (after == bytes_.runs.begin()) return 0;
    const ByteRun& run = *(after - 1);
    return at - run.offset < run.bytes.size() ? run.bytes[at - run.offset] : 0;
  }

  // The little-endian integer of size bytes at offset; zero where the end cuts it.
  std::int64_t Field(std::uint64_t offset, std::uint64_t size, bool isSigned = true) const {
    if (offset > bytes_.length || size > bytes_.length - offset) return 0;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i) value |= std::uint64_t{At(offset + i)} << (8 * i);
    if (isSigned && (value >> (8 * size - 1)) != 0)
      return static_cast<std::int64_t>(value) - (std::int64_t{1} << (8 * size));
    return static_cast<std::int64_t>(value);
  }

 private:
  SparseBytes bytes_;
  Bytes whole_;  // the bytes, where the table is short
};

struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool Holds(std::uint64_t at) const { return at >= start && at < end; }
};

// A table as its bytes say: header, 44 entries, the records 1..recordCount up to the first
// negative offset, and what each part takes of the file.
struct Reading {
  std::array<std::uint8_t, 8> header{};
  std::array<TableEntry, 44> entries{};
  std::vector<CutSceneRecord> records;  // those read, cut-scene 1 first
  bool failed = false;                  // a negative offset stopped the reading
  std::vector<Span> partSpans;  // header, entries, records: their bytes, clipped to the file
  std::vector<int> partOf;      // 0 header, -k entry k, k record k
};

// The bytes that a part of fields (their sizes, in order) at start takes of a file of length
// bytes: up to the first field that the end cuts, which reads as zero.
inline Span PartSpan(std::uint64_t start, const std::vector<std::uint64_t>& fields,
                     std::uint64_t length) {
  std::uint64_t end = start;
  for (std::uint64_t size : fields) {
    if (end + size > length) break;
    end += size;
  }
  return {std::min(start, length), std::max(std::min(start, length), std::min(end, length))};
}

inline Reading Read(const Content& bytes, int recordCount) {
  Reading reading;
  const auto clip = [&](std::uint64_t start, std::uint64_t size) {
    return PartSpan(start, std::vector<std::uint64_t>(static_cast<std::size_t>(size / 4), 4),
                    bytes.length());
  };
  for (std::size_t i = 0; i < 8; ++i) reading.header[i] = bytes.At(i);  // zero past the end
  reading.partSpans.push_back(PartSpan(0, std::vector<std::uint64_t>(8, 1), bytes.length()));
  reading.partOf.push_back(0);
  for (int k = 1; k <= 44; ++k) {
    const std::uint64_t at = 8 + 8 * static_cast<std::uint64_t>(k - 1);
    reading.entries[k - 1] = {static_cast<std::int32_t>(bytes.Field(at, 4)),
                              static_cast<std::uint32_t>(bytes.Field(at + 4, 4, false))};
    reading.partSpans.push_back(clip(at, 8));
    reading.partOf.push_back(-k);
  }
  for (int k = 1; k <= recordCount; ++k) {
    const std::int32_t offset = reading.entries[k - 1].recordOffset;
    if (offset < 0) {
      reading.failed = true;
      break;
    }
    const auto at = static_cast<std::uint64_t>(offset);
    CutSceneRecord record;
    record.actorCount = static_cast<std::int16_t>(bytes.Field(at, 2));
    record.frameCount = static_cast<std::int16_t>(bytes.Field(at + 2, 2));
    for (std::size_t v = 0; v < 5; ++v) {
      record.values[v] = static_cast<std::int32_t>(bytes.Field(at + 4 + 4 * v, 4));
    }
    if (record.actorCount > 0 && record.actorCount < 100) {
      for (int a = 0; a < record.actorCount; ++a) {
        const std::uint64_t actor = at + 24 + 8 * static_cast<std::uint64_t>(a);
        record.actorEntries.push_back({static_cast<std::int32_t>(bytes.Field(actor, 4)),
                                       static_cast<std::int16_t>(bytes.Field(actor + 4, 2)),
                                       static_cast<std::int16_t>(bytes.Field(actor + 6, 2))});
      }
    }
    std::vector<std::uint64_t> fields{2, 2, 4, 4, 4, 4, 4};
    for (std::size_t a = 0; a < record.actorEntries.size(); ++a)
      fields.insert(fields.end(), {4, 2, 2});
    reading.partSpans.push_back(PartSpan(at, fields, bytes.length()));
    reading.partOf.push_back(k);
    reading.records.push_back(std::move(record));
  }
  return reading;
}

// What the edit of cut-scene number to typed was allowed to change: the parts the question
// named (where the user chose to change them together), and the entries whose record offsets
// it sets (those of the cut-scenes whose record moved); laidOut: a table too short for its
// offset table was laid out anew, so every entry's record offset may change.
struct Allowance {
  int number = 0;
  CutSceneRecord typed;
  std::vector<int> cutScenes;
  bool header = false;
  std::vector<int> entries;
  std::vector<int> movedEntries;
  bool laidOut = false;
};

inline bool Has(const std::vector<int>& numbers, int number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Every way in which after breaks the rule for an edit of before, as lines; none where it holds.
// The contents come with their readings (Read of recordCount records).
inline std::vector<std::string> Breaches(const Content& beforeContent, const Reading& before,
                                         const Content& afterContent, const Reading& after,
                                         int recordCount, const Allowance& allowed) {
  std::vector<std::string> breaches;
  const int number = allowed.number;
  if (after.failed || static_cast<int>(after.records.size()) != recordCount) {
    breaches.push_back("the table cannot be read again");
    return breaches;
  }
  if (after.records[number - 1] != allowed.typed) {
    breaches.push_back("cut-scene " + std::to_string(number) + " does not read what was given");
  }
  if (before.header != after.header && !allowed.header) breaches.push_back("the header changed");
  for (int k = 1; k <= 44; ++k) {
    const TableEntry& was = before.entries[k - 1];
    const TableEntry& is = after.entries[k - 1];
    const bool offsetFree = allowed.laidOut || Has(allowed.movedEntries, k);
    const bool changed = offsetFree ? was.secondWord != is.secondWord : was != is;
    if (changed && !Has(allowed.entries, k)) {
      breaches.push_back("entry " + std::to_string(k) + " changed");
    }
  }
  for (int k = 1; k <= static_cast<int>(before.records.size()); ++k) {
    if (k != number && before.records[k - 1] != after.records[k - 1] &&
        !Has(allowed.cutScenes, k)) {
      breaches.push_back("cut-scene " + std::to_string(k) + " changed");
    }
  }
  if (allowed.laidOut) return breaches;

  // The bytes the edit writes: the record where it lay (as long as the longer of the two), where
  // it lies now, and the record offsets of the entries it sets.
  const auto oldOffset = static_cast<std::uint64_t>(before.entries[number - 1].recordOffset);
  const auto newOffset = static_cast<std::uint64_t>(after.entries[number - 1].recordOffset);
  const std::uint64_t oldSize = 24 + 8 * before.records[number - 1].actorEntries.size();
  const std::uint64_t newSize = 24 + 8 * allowed.typed.actorEntries.size();
  std::vector<Span> written{{oldOffset, oldOffset + std::max(oldSize, newSize)},
                            {newOffset, newOffset + newSize}};
  for (int k : allowed.movedEntries) {
    const std::uint64_t at = 8 + 8 * static_cast<std::uint64_t>(k - 1);
    written.push_back({at, at + 4});
  }
  const auto isWritten = [&](std::uint64_t at) {
    return std::any_of(written.begin(), written.end(), [at](const Span& s) { return s.Holds(at); });
  };
  std::vector<std::uint64_t> looked;
  for (const Content* content : {&beforeContent, &afterContent}) {
    for (const ByteRun& run : content->runs()) {
      for (std::uint64_t at = run.offset; at < run.offset + run.bytes.size(); ++at) {
        if (at >= beforeContent.length() || isWritten(at)) continue;
        if (beforeContent.At(at) != afterContent.At(at)) {
          breaches.push_back("byte " + std::to_string(at) + " changed");
          return breaches;
        }
      }
    }
  }

  // A record that moved leaves zero bytes where nothing reads its old place any longer.
  if (oldOffset != newOffset) {
    const Span old =
        before.partSpans[44 + static_cast<std::size_t>(number)];  // the header and 44 entries first
    const auto readBy = [](const Reading& reading, std::uint64_t at, int besides) {
      for (std::size_t i = 0; i < reading.partSpans.size(); ++i) {
        if (reading.partOf[i] != besides && reading.partSpans[i].Holds(at)) return true;
      }
      return false;
    };
    for (std::uint64_t at = old.start; at < old.end; ++at) {
      if (afterContent.At(at) == 0 || readBy(after, at, 0x7fff)) continue;
      bool readBefore = false;
      for (std::size_t i = 0; i < before.partSpans.size(); ++i) {
        const int part = before.partOf[i];
        const bool moved = part > 0 && Has(allowed.movedEntries, part);
        if (!moved && part != number && before.partSpans[i].Holds(at)) readBefore = true;
      }
      if (!readBefore) {
        breaches.push_back("byte " + std::to_string(at) + " of the old place is not zero");
        return breaches;
      }
    }
  }
  return breaches;
}

inline std::vector<std::string> Breaches(const SparseBytes& beforeBytes,
                                         const SparseBytes& afterBytes, int recordCount,
                                         const Allowance& allowed) {
  const Content before(beforeBytes);
  const Content after(afterBytes);
  return Breaches(before, Read(before, recordCount), after, Read(after, recordCount), recordCount,
                  allowed);
}

}  // namespace quindle::edit_rule
