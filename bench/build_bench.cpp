// Speed of "cutseq build" against "cutseq list --json" on a full table (44 records of 99
// actors), both in memory: reading the document and building the table's bytes, against
// listing the table and writing its document.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio.h"
#include "cli/json_output.h"
#include "cli/table_document.h"
#include "testsupport/table_builder.h"
#include "view/view.h"

namespace {

using quindle::Bytes;
namespace cli = quindle::cli;

// What list --json writes for the table in bytes.
std::string ListJson(const Bytes& bytes) {
  quindle::CutSceneFile file;
  file.data = std::make_unique<quindle::MemoryFile>(bytes);
  file.table.header = quindle::ReadTableHeader(*file.data).value();
  if (!quindle::ReadCutSceneRecords(*file.data, file.kind.recordCount, file.table)) return {};
  const auto views = quindle::ViewCutScenes(file.table, file.kind.gameVersion, nullptr);
  auto uncovered = quindle::UncoveredRuns(*file.data, file.table);
  return cli::CutSceneFileJson(file, views, uncovered.value()).dump(2);
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a fixture's document never meets a JSON type error
int main(int argc, char** argv) {
  const Bytes table = quindle::testing::FullTable().bytes();
  const std::string document = ListJson(table);

  benchmark::RegisterBenchmark("ListJson", [&](benchmark::State& state) {
    for (auto _ : state) {
      const std::string written = ListJson(table);
      if (written.size() != document.size()) {
        state.SkipWithError("the listing differs");
        break;
      }
      benchmark::DoNotOptimize(written.data());
    }
  });
  benchmark::RegisterBenchmark("Build", [&](benchmark::State& state) {
    for (auto _ : state) {
      auto image = cli::ReadTableDocument(document);
      auto built = image ? quindle::BuildTable(image.value())
                         : quindle::Result<quindle::SparseBytes, quindle::BuildFailure>(
                               quindle::BuildFailure{});
      // The parts of a full table cover all of it: one run.
      if (!built || built.value().runs.size() != 1 || built.value().runs[0].bytes != table) {
        state.SkipWithError("the table did not build back");
        break;
      }
      benchmark::DoNotOptimize(built.value().runs.data());
    }
  });

  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"build of a full table from its document against list --json writing it", "Build",
        "ListJson", 2.0}});
}
