/*
 * Fills the object-name, mesh-name and value tables from the object-ID file. LoadObjectIDs chooses
 * and opens the file, ReadObjectIDs walks the layout's sections in order, and a SectionReader
 * takes in one section's count and entries. All sections share one SequentialReader, whose
 * position alone tells where the next section starts, so an entry must be consumed whole before
 * the next is read. The first failure ends the load, and the partly filled tables are dropped.
 */
#include "objectid/objectid.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "objectid/objectid_layout.h"
#include "objectid/sequential_reader.h"

namespace quindle {
namespace {

namespace layout = objectid_layout;

ObjectIdFailure ReadFailure(std::string detail) {
  return ObjectIdFailure{ObjectIdError::ReadError, {}, std::move(detail)};
}

// Entries are counted from 1 in failure details: "entry 502" is the 502nd, for slot 501.
std::string EntryPart(std::int32_t index, const char* part) {
  // Widened before 1 is added, so that no int32 index can overflow.
  return "entry " + std::to_string(static_cast<std::int64_t>(index) + 1) + "'s " + part;
}

// Reads one section through the shared reader. It keeps references to the reader and the layout
// entry, so both must outlive it.
class SectionReader {
 public:
  SectionReader(SequentialReader& reader, int sectionNumber, const layout::SectionLayout& section)
      : reader_(reader), section_(section), prefix_("section " + std::to_string(sectionNumber)) {}

  Status<ObjectIdFailure> ReadInto(ObjectIdTables& tables) {
    auto count = reader_.ReadInt32();
    if (!count) return Failed("the count", count.error());
    const std::int32_t entryCount = count.value();
    // Any other negative count passes here and skips the loop: an object section then stores
    // nothing, while the mesh section fails below.
    if (entryCount == layout::kUnreadableCount) {
      return ReadFailure(prefix_ + ": count " + std::to_string(entryCount) + " is out of range");
    }
    // No reservation from entryCount: the loop ends at the first read that the file cannot
    // satisfy, or at the first index past the table.
    for (std::int32_t index = 0; index < entryCount; ++index) {
      if (auto entry = ReadEntry(index, tables); !entry) return entry;
    }
    if (section_.target == layout::SectionTarget::MeshNames) {
      // A negative count would start the fill below at a negative index of meshNames.
      if (entryCount < 0) {
        return ReadFailure(prefix_ + ": count " + std::to_string(entryCount) + " is negative");
      }
      // Indices that the file does not list get a numbered name: with a count of 79, those are 79
      // and 80. A count above 81 has already failed in the loop.
      for (int index = entryCount; index < kMeshNameCount; ++index) {
        tables.meshNames[index] = "Mesh" + NumberText(index);
      }
    }
    return kOk;
  }

 private:
  Status<ObjectIdFailure> ReadEntry(std::int32_t index, ObjectIdTables& tables) {
    auto length = reader_.ReadInt32();
    // A length such as -1 means an empty name; cast directly, it would become a huge size.
    if (!length) return Failed(EntryPart(index, "name"), length.error());
    // Checked against the rest of the file before anything is allocated for it.
    const std::size_t byteCount = length.value() < 1 ? 0 : static_cast<std::size_t>(length.value());
    if (auto read = reader_.ReadText(byteCount, name_); !read) {
      return Failed(EntryPart(index, "name"), read.error());
    }

    // The index is tested only once the name has been read, and before anything is stored.
    if (index >= section_.largestCount) return IndexOutOfRange(index);
    // Version 3 goes to column 2. The mesh section's version is 0, so it must not reach the column
    // index.
    std::string& stored = section_.target == layout::SectionTarget::MeshNames
                              ? tables.meshNames[index]
                              : tables.objectNames[section_.version - 1][index];
    // The upper-cased copy is new, so the scratch name keeps its memory for the next entry.
    stored = section_.upperCaseNames ? UpperCaseText(name_) : std::move(name_);

    if (section_.hasValues) {
      auto value = reader_.ReadUint32();
      if (!value) return Failed(EntryPart(index, "value"), value.error());
      tables.objectValues[section_.version - 1][index] = value.value();
    }
    return kOk;
  }

  ObjectIdFailure Failed(const std::string& what, const SequentialReadFailure& failure) const {
    if (failure.reason == SequentialReadFailure::Reason::EndOfFile) {
      return ReadFailure(prefix_ + ": file ends inside " + what);
    }
    return ReadFailure(prefix_ + ": " + what + ": " + DescribeIoFailure(failure.io));
  }

  ObjectIdFailure IndexOutOfRange(std::int32_t index) const {
    const char* kind =
        section_.target == layout::SectionTarget::MeshNames ? "mesh index " : "slot ";
    // For the mesh section, index 81 gives "section 2, entry 82: mesh index 81 outside 0..80".
    return ReadFailure(prefix_ + ", entry " + std::to_string(static_cast<std::int64_t>(index) + 1) +
                       ": " + kind + std::to_string(index) + " outside 0.." +
                       std::to_string(section_.largestCount - 1));
  }

  SequentialReader& reader_;
  const layout::SectionLayout& section_;
  std::string prefix_;
  // Its content is unspecified once moved from, which does no harm because ReadText replaces the
  // whole text.
  std::string name_;  // the entry being read
};

}  // namespace

std::string ObjectIdMessage(ObjectIdError error) {
  if (error == ObjectIdError::CannotOpen) {
    return std::string("LoadObjectIDs -> Can't find ") + kObjectIdFileName;
  }
  return std::string("Error reading ") + kObjectIdFileName;
}

Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> ReadObjectIDs(
    const RandomAccessFile& file) {
  // Slots that no entry reaches keep an empty name and the value 0, as do all values of version 4,
  // whose section carries none.
  auto tables = std::make_unique<ObjectIdTables>();
  SequentialReader reader(file);
  int sectionNumber = 1;
  for (const layout::SectionLayout& section : layout::kSections) {
    SectionReader sectionReader(reader, sectionNumber++, section);
    if (auto read = sectionReader.ReadInto(*tables); !read) return read.error();
  }
  return tables;
}

Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> LoadObjectIDs(
    std::string& pathText, const std::filesystem::path& executableDirectory) {
  std::filesystem::path path;
  if (pathText.empty()) {
    path = executableDirectory / kObjectIdFileName;
    // Written back before the file is opened, so the caller gets this path even when opening
    // fails.
    pathText = TextFromPath(path);
  } else {
    path = PathFromText(pathText);
  }

  auto file = DiskFile::Open(path, MissingFile::Fail);
  if (!file) {
    return ObjectIdFailure{ObjectIdError::CannotOpen, path, DescribeIoFailure(file.error())};
  }
  auto tables = ReadObjectIDs(*file.value());
  if (!tables) {
    // ReadObjectIDs knows no path, so it is added here.
    ObjectIdFailure failure = tables.error();
    failure.path = path;
    return failure;
  }
  return tables;
}

// Answers from the layout alone, without a file: true for 3, false for 4 and for versions that
// have no section.
bool VersionHasValues(int version) {
  return std::any_of(objectid_layout::kSections.begin(), objectid_layout::kSections.end(),
                     [&](const objectid_layout::SectionLayout& section) {
                       return section.target == objectid_layout::SectionTarget::ObjectNames &&
                              section.version == version && section.hasValues;
                     });
}

}  // namespace quindle
