// Speed of the cut-scene readers against the work they cannot avoid:
// - UnpackPak of a 1 MiB package from its file, against what any program must do to unpack it:
//   take a zeroed buffer of the declared size from the allocator, then inflate the same stream
//   into it with one uncompress;
// - ReadCutSceneRecords of a full table (44 records of 99 actors) from its file, against one
//   read of the whole file into a buffer allocated beforehand; shown for information, since the
//   reader reads each record's bytes on their own.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/ratio.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

namespace {

using quindle::Bytes;
namespace qt = quindle::testing;

constexpr std::size_t kPackageTableSize = 1 << 20;

// A table-like megabyte: an offset table and then records of 99 actors, each made from its own
// seed, so that the stream holds real deflate work rather than one long run.
Bytes MegabyteTable() {
  qt::TableBuilder builder;
  for (int seed = 1; builder.size() < kPackageTableSize; ++seed) {
    const int number = (seed - 1) % quindle::kTableEntryCount + 1;
    builder.AppendRecord(number, qt::SampleRecord(seed, quindle::kMaxActorCount));
  }
  return builder.Resize(kPackageTableSize).bytes();
}

std::unique_ptr<quindle::DiskFile> OpenOrExit(const std::filesystem::path& path) {
  auto file = quindle::DiskFile::Open(path);
  if (!file) {
    std::fprintf(stderr, "%s\n", quindle::DescribeIoFailure(file.error()).c_str());
    std::exit(2);
  }
  return std::move(file.value());
}

}  // namespace

int main(int argc, char** argv) {
  const qt::TempDir dir;

  const std::filesystem::path packagePath = dir / "cutseq.pak";
  const Bytes package = qt::PackageOf(MegabyteTable(), 6);
  qt::WriteFileBytes(packagePath, package);
  const Bytes stream(package.begin() + 4, package.end());

  benchmark::RegisterBenchmark("UnpackPak", [&](benchmark::State& state) {
    for (auto _ : state) {
      auto table = quindle::UnpackPak(packagePath);
      if (!table || table.value().size() != kPackageTableSize) {
        state.SkipWithError("the package did not unpack");
        break;
      }
      benchmark::DoNotOptimize(table.value().data());
    }
  });
  // A buffer of its own each time, as each unpacking has: fresh pages cost the system work that a
  // buffer kept from the last round would hide. Zeroed, since the bytes that a short stream does
  // not give must read as zero.
  benchmark::RegisterBenchmark("BareUncompress", [&](benchmark::State& state) {
    for (auto _ : state) {
      const std::unique_ptr<Bytef, decltype(&std::free)> table(
          static_cast<Bytef*>(std::calloc(kPackageTableSize, 1)), &std::free);
      uLongf length = kPackageTableSize;
      if (table == nullptr ||
          ::uncompress(table.get(), &length, stream.data(), stream.size()) != Z_OK) {
        state.SkipWithError("the stream did not inflate");
        break;
      }
      benchmark::DoNotOptimize(table.get());
      benchmark::ClobberMemory();
    }
  });

  const std::filesystem::path tablePath = dir / "cutseq.bin";
  qt::WriteFileBytes(tablePath, qt::FullTable().bytes());
  const auto tableFile = OpenOrExit(tablePath);

  benchmark::RegisterBenchmark("ReadCutSceneRecords", [&](benchmark::State& state) {
    quindle::CutSceneTable table;
    for (auto _ : state) {
      if (!quindle::ReadCutSceneRecords(*tableFile, quindle::kPlainTableRecordCount, table)) {
        state.SkipWithError("the table did not read");
        break;
      }
      benchmark::DoNotOptimize(table.records.data());
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark("OneReadOfTheTable", [&](benchmark::State& state) {
    Bytes bytes(tableFile->Size());
    for (auto _ : state) {
      if (!tableFile->ReadAt(0, bytes)) {
        state.SkipWithError("the table did not read");
        break;
      }
      benchmark::DoNotOptimize(bytes.data());
      benchmark::ClobberMemory();
    }
  });

  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"UnpackPak of a 1 MiB package against a bare uncompress", "UnpackPak", "BareUncompress",
        1.05},
       {"ReadCutSceneRecords of a full table against one read of its bytes", "ReadCutSceneRecords",
        "OneReadOfTheTable", std::nullopt}});
}
