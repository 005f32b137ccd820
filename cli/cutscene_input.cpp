/*
 * Opens a table or package named on the command line, reads it whole and reports oddities of the
 * input as warnings. ReadCutSceneInput inspects the raw bytes for package damage and for the look
 * of a JSON document, then hands the same input on to be unpacked and parsed. What it found is
 * held back until header and records have both been read, so the warnings go with a table that the
 * caller really gets.
 */
#include "cli/cutscene_input.h"

#include <array>
#include <ostream>
#include <span>
#include <utility>

#include "cli/document_text.h"
#include "cli/findings.h"
#include "cli/tool_io.h"
#include "cutscene/pak.h"

namespace quindle::cli {

std::vector<std::string> PackageDamage(const RandomAccessFile& input) {
  auto inspection = InspectPak(input);
  // A package without a positive size gives no table at all, which its unpacking reports.
  if (!inspection || inspection.value().declaredSize <= 0) return {};
  return PackageFindings(inspection.value());
}

// A failed inspection counts as no package, so this gives false for it and reports nothing.
bool LooksLikePackage(const RandomAccessFile& input) {
  auto inspection = InspectPak(input);
  return inspection && inspection.value().streamComplete;
}

namespace {

bool LooksLikeDocument(const RandomAccessFile& input) {
  std::array<std::uint8_t, kDocumentLookLength> start{};
  // Only the bytes actually read are looked at: a 5-byte file gives a span of 5, and the zeros
  // that fill the rest of the buffer are left out.
  auto got = input.ReadAt(0, start);
  // A file that cannot be read says so when the command reads it.
  return got && LooksLikeJsonDocument(std::span(start.data(), got.value()));
}

void WarnOfDocument(std::ostream& err, const std::filesystem::path& path) {
  ReportWarning(err, InputText(path) +
                         " looks like a JSON document, not a table or package; cutseq build "
                         "reads documents");
}

}  // namespace

void WarnIfDocument(std::ostream& err, const std::filesystem::path& path,
                    const RandomAccessFile& input) {
  if (LooksLikeDocument(input)) WarnOfDocument(err, path);
}

void WarnOfPackageDamage(std::ostream& err, const std::filesystem::path& path,
                         const std::vector<std::string>& damage) {
  for (const std::string& line : damage) ReportWarning(err, InputText(path) + ": " + line);
}

Result<CutSceneFile, ToolFailure> ReadCutSceneInput(const std::filesystem::path& path,
                                                    std::ostream& err) {
  auto input = OpenToolInput(path);
  if (!input) return ToolFailure(input.error());
  // Warned of only where the table is read: a failure is the one line.
  const std::vector<std::string> damage =
      TableKindOf(path).isPackage ? PackageDamage(*input.value()) : std::vector<std::string>();
  // Both looks at the raw input have to come before the next statement, which moves the input away
  // and leaves this pointer empty.
  const bool document = LooksLikeDocument(*input.value());
  auto opened = ReadCutSceneFile(ReportedInputPath(path), std::move(input).value());
  if (!opened) return ToolFailure(opened.error());
  // Opening has read only the header; a failure in the records still returns before any warning is
  // printed.
  if (auto read = ReadCutSceneFileRecords(opened.value()); !read) {
    return ToolFailure(CutSceneFileFailure(read.error()));
  }
  if (document) WarnOfDocument(err, path);
  WarnOfPackageDamage(err, path, damage);
  return std::move(opened).value();
}

}  // namespace quindle::cli
