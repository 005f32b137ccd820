// Speed of the window's saving of a full table (44 records of 99 actors) against "cutseq build"
// of the same table from its document, each writing a file of a temporary folder: as a plain
// table and as a package. And, for information, what one edit of that table costs against its
// save.
#include <benchmark/benchmark.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio.h"
#include "cli/cutseq.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/table_edit.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"
#include "viewer/edit_session.h"

namespace {

namespace qt = quindle::testing;

// Registers the command line of cutseq as a benchmark.
void RegisterCommand(const char* name, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "cutseq");
  benchmark::RegisterBenchmark(name, [arguments](benchmark::State& state) {
    for (auto _ : state) {
      std::ostringstream out;
      std::ostringstream err;
      if (quindle::cli::RunCutseq(arguments, out, err) != 0) {
        state.SkipWithError(("the command failed: " + err.str()).c_str());
        break;
      }
    }
  });
}

// A table written as name, with its document as "cutseq list --json" writes it, opened for
// editing as the window opens it, one frame count changed.
struct Opened {
  std::filesystem::path document;
  std::optional<quindle::EditSession> session;
};

Opened Open(const qt::TempDir& dir, const std::string& name, const quindle::Bytes& bytes) {
  Opened opened;
  const std::filesystem::path table = dir / name;
  qt::WriteFileBytes(table, bytes);
  std::ostringstream document;
  std::ostringstream err;
  if (quindle::cli::RunCutseq({"cutseq", "list", table.string(), "--json"}, document, err) != 0) {
    return opened;
  }
  opened.document = dir / (name + ".json");
  qt::WriteFileBytes(opened.document, document.str());
  auto file = quindle::OpenCutSceneFile(table, quindle::MissingFile::Fail);
  if (!file || !quindle::ReadCutSceneFileRecords(file.value())) return opened;
  auto session = quindle::EditSession::Start(file.value(), {}, quindle::StampOf(table));
  if (!session) return opened;
  quindle::TableEditor& editor = session.value().editor();
  const quindle::CutSceneRecord first = editor.table().record(1);
  if (!editor.Apply(
          1, quindle::WithRecordField(first, quindle::TableField::FrameCount, first.frameCount + 1),
          quindle::SharedEdit::OwnCopy)) {
    return opened;
  }
  opened.session = std::move(session).value();
  return opened;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): the fixture's files are the benchmark's own
int main(int argc, char** argv) {
  const qt::TempDir dir;
  // A full table, and the fullest that a package holds: 30 records of 99 actors.
  Opened table = Open(dir, "cutseq.bin", qt::FullTable().bytes());
  qt::TableBuilder thirty = qt::SampleTable(30, quindle::kMaxActorCount);
  for (int number = 31; number <= quindle::kTableEntryCount; ++number) {
    thirty.AppendRecord(number, quindle::CutSceneRecord{});
  }
  Opened package = Open(dir, "package.bin", thirty.bytes());
  if (!table.session || !package.session) return 1;

  for (Opened* opened : {&table, &package}) {
    const bool asPackage = opened == &package;
    const std::filesystem::path saved = dir / (asPackage ? "saved.pak" : "saved.bin");
    const char* name = asPackage ? "SavePackage" : "SaveTable";
    benchmark::RegisterBenchmark(name, [opened, saved, asPackage](benchmark::State& state) {
      for (auto _ : state) {
        if (!opened->session->SaveTo(saved, asPackage)) {
          state.SkipWithError("the save failed");
          break;
        }
      }
    });
  }
  RegisterCommand("BuildTable",
                  {"build", table.document.string(), "-o", (dir / "built.bin").string()});
  RegisterCommand("BuildPackage",
                  {"build", package.document.string(), "-o", (dir / "built.pak").string()});
  quindle::TableEditor& editor = table.session->editor();
  const quindle::CutSceneRecord first = editor.table().record(1);
  const quindle::CutSceneRecord other =
      quindle::WithRecordField(first, quindle::TableField::FrameCount, first.frameCount + 1);
  benchmark::RegisterBenchmark("EditAndUndo", [&](benchmark::State& state) {
    for (auto _ : state) {
      // As the window makes an edit: its plan first, then the edit itself.
      const auto plan = editor.Plan(1, other);
      if (!plan.changes || !editor.Apply(1, other, quindle::SharedEdit::OwnCopy) ||
          !editor.Undo()) {
        state.SkipWithError("the edit failed");
        break;
      }
    }
  });

  constexpr double kBound = 2.0;
  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"the window's save of a full table against cutseq build of it", "SaveTable", "BuildTable",
        kBound},
       {"the window's save of a full table as a package against cutseq build of the package",
        "SavePackage", "BuildPackage", kBound},
       {"an edit of a full table, and its undo, against the window's save of it", "EditAndUndo",
        "SaveTable", std::nullopt}});
}
