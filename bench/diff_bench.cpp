// Speed of "cutseq diff" of two full tables (44 records of 99 actors) against "cutseq list
// --json" of one, each run in-process on files of a temporary folder: for two tables that are
// the same, and for two that differ in every field of every record and every actor, with the
// differences printed as text and as JSON.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "cli/cutseq.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

namespace {

namespace qt = quindle::testing;

// A full table laid out as FullTable() is, with every record and actor made from other seeds.
qt::TableBuilder FullTableChangedEverywhere() {
  qt::TableBuilder builder;
  builder.SetHeader("CHANGED!");
  for (int number = 1; number <= quindle::kTableEntryCount; ++number) {
    builder.AppendRecord(number, qt::SampleRecord(number + 100, quindle::kMaxActorCount));
  }
  return builder;
}

// Registers the command line as a benchmark that expects exitCode from every run.
void RegisterCommand(const char* name, std::vector<std::string> arguments, int exitCode) {
  arguments.insert(arguments.begin(), "cutseq");
  benchmark::RegisterBenchmark(name, [arguments, exitCode](benchmark::State& state) {
    for (auto _ : state) {
      std::ostringstream out;
      std::ostringstream err;
      if (quindle::cli::RunCutseq(arguments, out, err) != exitCode) {
        state.SkipWithError(("the command failed: " + err.str()).c_str());
        break;
      }
      benchmark::DoNotOptimize(out.str().data());
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  const qt::TempDir dir;
  const std::string table = (dir / "cutseq.bin").string();
  const std::string copy = (dir / "copy.bin").string();
  const std::string changed = (dir / "changed.bin").string();
  qt::WriteFileBytes(table, qt::FullTable().bytes());
  qt::WriteFileBytes(copy, qt::FullTable().bytes());
  qt::WriteFileBytes(changed, FullTableChangedEverywhere().bytes());

  RegisterCommand("ListJson", {"list", table, "--json"}, 0);
  RegisterCommand("DiffSame", {"diff", table, copy}, 0);
  RegisterCommand("DiffEverywhere", {"diff", table, changed}, 1);
  RegisterCommand("DiffEverywhereJson", {"diff", table, changed, "--json"}, 1);

  constexpr double kBound = 2.0;
  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"diff of two full tables that are the same against list --json of one", "DiffSame",
        "ListJson", kBound},
       {"diff of two full tables that differ everywhere against list --json of one",
        "DiffEverywhere", "ListJson", kBound},
       {"diff --json of two full tables that differ everywhere against list --json of one",
        "DiffEverywhereJson", "ListJson", kBound}});
}
