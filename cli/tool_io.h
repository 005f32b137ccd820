#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/io.h"
#include "common/result.h"

// The tool's inputs and outputs. Every input is read whole, so any file that can be read front to
// back will do: a regular file, a pipe, a FIFO, a terminal. "-" names standard input as an input
// and standard output as an output.
namespace quindle::cli {

inline constexpr std::string_view kStandardStream = "-";

bool IsStandardStream(const std::filesystem::path& path);

// Whether the output at path names the same file as the input, which writing it would change:
// under the same name or another, or as the file that standard input ("-") is redirected from.
// The output "-" does where standard output is redirected onto the input, as ">> input" makes
// it, on every system.
bool IsInputFile(const std::filesystem::path& input, const std::filesystem::path& output);

// The path that failures about the input at path name: "standard input" for "-".
std::filesystem::path ReportedInputPath(const std::filesystem::path& path);

// The input at path as output lines and messages name it, escaped to one line (PathText).
std::string InputText(const std::filesystem::path& path);

// Opens an input for reading, never creating or changing it. A regular file is read where it
// lies; a pipe, FIFO or character device is read to its end first, without ever waiting for a
// FIFO that no program writes to. "-" is the process's standard input itself, whatever it is.
Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenToolInput(
    const std::filesystem::path& path);

// The whole content of input, opened from path; failures name path.
Result<Bytes, IoFailure> ReadWholeInput(const std::filesystem::path& path,
                                        const RandomAccessFile& input);

// Writes bytes as the output at path, whole or not at all (WriteFileAtomically); "-" writes them
// to the process's standard output, byte for byte, after whatever out holds. The output named
// "-" is file descriptor 1 itself rather than out, so that a reader that goes away is reported
// like a FIFO's instead of ending the program. A failure is reported on err. Gives the tool's
// exit code.
int WriteToolOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::ostream& out, std::ostream& err);
// The same for content given as runs, whose zero stretches a new file keeps as holes.
int WriteToolOutput(const std::filesystem::path& path, const SparseBytes& content,
                    std::ostream& out, std::ostream& err);

}  // namespace quindle::cli
