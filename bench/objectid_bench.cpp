// Loading a full object-ID file against the work that no loader can avoid: one read of the
// file and a copy of each name into a string.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "common/io.h"
#include "common/text.h"
#include "objectid/objectid.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"

namespace quindle {
namespace {

constexpr std::size_t kNameSize = 32;
constexpr int kNameCount = kObjectIdVersionCount * kObjectSlotCount + kMeshNameCount;

// Every section full, every name 32 bytes long, written to a temporary file.
class FullObjectIdFile {
 public:
  FullObjectIdFile() {
    testing::ObjectIdFileContent content;
    for (int version = 1; version <= kObjectIdVersionCount; ++version) {
      for (int slot = 0; slot < kObjectSlotCount; ++slot) {
        content.objectNames[version - 1].push_back(NameOfLength("object", version * 1000 + slot));
        if (version != 4)
          content.objectValues[version - 1].push_back(static_cast<std::uint32_t>(slot));
      }
    }
    for (int mesh = 0; mesh < kMeshNameCount; ++mesh)
      content.meshNames.push_back(NameOfLength("mesh", mesh));
    bytes_ = testing::ObjectIdFileBytes(content);
    testing::WriteFileBytes(path(), bytes_);

    // Where each name's characters lie: sections of 501, 81 and four times 501 entries; an
    // entry is a length and the name, and in the last four sections a value as well.
    const int counts[] = {kObjectSlotCount, kMeshNameCount,   kObjectSlotCount,
                          kObjectSlotCount, kObjectSlotCount, kObjectSlotCount};
    std::size_t offset = 0;
    for (int section = 0; section < 6; ++section) {
      offset += 4;  // count
      for (int entry = 0; entry < counts[section]; ++entry) {
        nameOffsets_.push_back(offset + 4);
        offset += 4 + kNameSize + (section >= 2 ? 4 : 0);
      }
    }
  }

  std::filesystem::path path() const { return dir_ / kObjectIdFileName; }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::size_t>& nameOffsets() const { return nameOffsets_; }
  bool NameAt(std::size_t offset, const std::string& name) const {
    return bytes_.compare(offset, kNameSize, name) == 0;
  }

  // The stem and number, padded to 32 bytes.
  static std::string NameOfLength(const std::string& stem, int number) {
    std::string name = stem + std::to_string(number);
    name.resize(kNameSize, '_');
    return name;
  }

 private:
  testing::TempDir dir_;
  std::string bytes_;
  std::vector<std::size_t> nameOffsets_;
};

const FullObjectIdFile& TheFile() {
  static const FullObjectIdFile file;
  return file;
}

void BM_LoadObjectIDs(benchmark::State& state) {
  const std::string pathText = TextFromPath(TheFile().path());
  for (auto _ : state) {
    std::string path = pathText;
    auto tables = LoadObjectIDs(path, {});
    if (!tables) {
      state.SkipWithError(tables.error().detail.c_str());
      return;
    }
    benchmark::DoNotOptimize(tables.value()->objectNames[5 - 1][500].data());
    // Only loading counts: the tables live for the whole run, so giving them back is no part
    // of the work, here or in the baseline.
    state.PauseTiming();
    std::move(tables).value().reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadObjectIDs);

void BM_ReadFileAndCopyNames(benchmark::State& state) {
  const FullObjectIdFile& fullFile = TheFile();
  Bytes buffer(fullFile.size());
  using Names = std::array<std::string, kNameCount>;
  const auto& offsets = fullFile.nameOffsets();
  // The first name is version 4's slot 0, the last version 5's slot 500.
  if (offsets.size() != kNameCount ||
      !fullFile.NameAt(offsets.front(), FullObjectIdFile::NameOfLength("object", 4000)) ||
      !fullFile.NameAt(offsets.back(), FullObjectIdFile::NameOfLength("object", 5500))) {
    state.SkipWithError("name offsets do not match the file");
    return;
  }
  for (auto _ : state) {
    // The file is named by a path, so reading it takes opening it.
    auto file = DiskFile::Open(fullFile.path());
    if (!file) {
      state.SkipWithError("cannot open the object-ID file");
      return;
    }
    auto read = file.value()->ReadAt(0, buffer);
    if (!read || read.value() != buffer.size()) {
      state.SkipWithError("short read");
      return;
    }
    // The names need a table to live in, made anew as the loader makes its tables, so each
    // copy goes to a string of its own.
    auto names = std::make_unique<Names>();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      (*names)[i].assign(reinterpret_cast<const char*>(buffer.data()) + offsets[i], kNameSize);
    }
    benchmark::DoNotOptimize(names->back().data());
    // Giving the names back is not timed, as in the other loop.
    state.PauseTiming();
    names.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadFileAndCopyNames);

}  // namespace
}  // namespace quindle

int main(int argc, char** argv) {
  // Loading in a loop frees and remakes a 93 KB table each time; glibc would hand the top of
  // its heap back to the system after every free and fault it in again for the next load, a
  // cost that the one load at start-up never pays. Both loops run with that trimming off.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"LoadObjectIDs of a full file against one read and a copy of each name", "BM_LoadObjectIDs",
        "BM_ReadFileAndCopyNames", 2.0}});
}
