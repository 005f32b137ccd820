#include "cli/failure.h"

#include <limits>
#include <ostream>

#include "cli/tool_io.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

std::string Describe(const IoFailure& failure) { return DescribeIoFailure(failure); }
std::string Describe(const PakFailure& failure) { return DescribePakFailure(failure); }

std::string Describe(const CutSceneFileFailure& failure) {
  return DescribeCutSceneFileFailure(failure);
}

std::string Describe(const ObjectIdFailure& failure) {
  // The loader's message names the file the viewer reads; the tool names the one it was given,
  // which a file that cannot be opened names in its detail already.
  std::string description = failure.code == ObjectIdError::ReadError && !failure.path.empty()
                                ? "Error reading " + PathText(failure.path)
                                : ObjectIdMessage(failure.code);
  if (!failure.detail.empty()) description += " (" + failure.detail + ")";
  return description;
}

std::string Describe(const OutputIsInput& failure) {
  // In the words that cat has for standard output redirected onto its input.
  if (IsStandardStream(failure.path))
    return InputText(failure.input) + ": input file is output file";
  return "cannot write " + PathText(failure.path) + ": it is the " + failure.inputRole +
         " being read, and cutseq never changes its inputs";
}

}  // namespace

std::string DescribeToolFailure(const ToolFailure& failure) {
  // Every alternative of ToolFailure needs a Describe overload above, or this does not compile.
  return std::visit([](const auto& each) { return Describe(each); }, failure);
}

void ReportError(std::ostream& err, std::string_view message) {
  err << "cutseq: " << message << std::endl;
}

void ReportFailure(std::ostream& err, const ToolFailure& failure) {
  ReportError(err, DescribeToolFailure(failure));
}

void ReportWarning(std::ostream& err, std::string_view message) {
  ReportError(err, "warning: " + std::string(message));
}

void ReportUsageError(std::ostream& err, std::string_view message, std::string_view command) {
  ReportError(err, std::string(message) + " (" + std::string(command) + " --help shows the usage)");
}

int FinishOutput(std::ostream& out, std::ostream& err) {
  // Buffered output may fail only when it is flushed, so the stream is tested afterwards. Earlier
  // write errors show here too, since the stream keeps its error state.
  out.flush();
  if (out) return kExitSuccess;
  ReportError(err, "cannot write the standard output");
  return kExitFailure;
}

}  // namespace quindle::cli
