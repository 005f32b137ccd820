#include "cli/tool_io.h"

#include <ostream>

#include "cli/failure.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

// Standard input as a file of its own, so that a redirected file, a pipe and a terminal are each
// read as the path of any other input would be.
constexpr const char* kStandardInputFile = "/dev/stdin";
constexpr const char* kStandardInputName = "standard input";

// failure, naming the input at path.
IoFailure NamingInput(IoFailure failure, const std::filesystem::path& path) {
  failure.path = ReportedInputPath(path);
  return failure;
}

}  // namespace

bool IsStandardStream(const std::filesystem::path& path) { return path == kStandardStream; }

bool IsInputFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  if (IsStandardStream(input) || IsStandardStream(output)) return false;
  std::error_code ignored;
  return std::filesystem::equivalent(input, output, ignored);
}

std::filesystem::path ReportedInputPath(const std::filesystem::path& path) {
  return IsStandardStream(path) ? std::filesystem::path(kStandardInputName) : path;
}

std::string InputText(const std::filesystem::path& path) {
  return PathText(ReportedInputPath(path));
}

Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenToolInput(
    const std::filesystem::path& path) {
  if (!IsStandardStream(path)) return OpenInput(path);
  auto input = OpenInput(kStandardInputFile);
  if (!input) return NamingInput(input.error(), path);
  return input;
}

Result<Bytes, IoFailure> ReadWholeInput(const std::filesystem::path& path,
                                        const RandomAccessFile& input) {
  auto bytes = ReadWholeFile(input);
  if (!bytes) return NamingInput(bytes.error(), path);
  return bytes;
}

namespace {

template <typename Content>
int WriteOutput(const std::filesystem::path& path, const Content& content, std::ostream& out,
                std::ostream& err) {
  const bool standardOutput = IsStandardStream(path);
  if (standardOutput) {
    if (const int flushed = FinishOutput(out, err); flushed != kExitSuccess) return flushed;
  }
  const Status<IoFailure> written =
      standardOutput ? WriteToStandardOutput(content) : WriteFileAtomically(path, content);
  if (!written) {
    ReportFailure(err, written.error());
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int WriteToolOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::ostream& out, std::ostream& err) {
  return WriteOutput(path, bytes, out, err);
}

int WriteToolOutput(const std::filesystem::path& path, const SparseBytes& content,
                    std::ostream& out, std::ostream& err) {
  return WriteOutput(path, content, out, err);
}

}  // namespace quindle::cli
