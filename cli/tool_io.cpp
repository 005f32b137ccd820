#include "cli/tool_io.h"

#include <ostream>

#include "cli/failure.h"
#include "common/platform.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

// failure, naming the input at path.
IoFailure NamingInput(IoFailure failure, const std::filesystem::path& path) {
  failure.path = ReportedInputPath(path);
  return failure;
}

}  // namespace

bool IsStandardStream(const std::filesystem::path& path) { return path == kStandardStream; }

bool IsInputFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  if (IsStandardStream(output)) {
    const auto written = platform::SystemFile::StandardOutput().Identity();
    if (!written) return false;  // a pipe, a terminal or a device
    const auto read = IsStandardStream(input) ? platform::SystemFile::StandardInput().Identity()
                                              : platform::IdentityOf(input);
    return read == written;
  }
  // "build - -o doc.json < doc.json" would replace the document it reads.
  if (IsStandardStream(input)) return IsStandardInputFile(output);
  return IsSameFile(input, output);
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
  return OpenStandardInput();
}

Result<Bytes, IoFailure> ReadWholeInput(const std::filesystem::path& path,
                                        const RandomAccessFile& input) {
  auto bytes = ReadWholeFile(input);
  // ReadWholeFile knows no path and leaves it empty when memory runs out, so the name is put in
  // here.
  if (!bytes) return NamingInput(bytes.error(), path);
  return bytes;
}

namespace {

template <typename Content>
int WriteOutput(const std::filesystem::path& path, const Content& content, std::ostream& out,
                std::ostream& err) {
  const bool standardOutput = IsStandardStream(path);
  if (standardOutput) {
    // The content goes past out straight to the descriptor, so text still held in out must leave
    // first or it would appear after the content. If that flush fails, nothing of the content is
    // written.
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
