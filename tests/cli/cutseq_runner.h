#pragma once

// Runs the built cutseq program and captures what it prints, for tests of the tool as its
// users meet it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/io.h"

namespace quindle::testing {

struct CutseqRun {
  int exitCode = -1;      // -1 when the program did not exit normally
  bool timedOut = false;  // the program was ended after running far longer than any run takes
  std::string out;
  std::string err;
};

enum class Privileges {
  AsIs,
  Dropped,  // run as an unprivileged user, so that file permissions apply also under root
};

// Where the program's standard output goes.
enum class StandardOutput {
  File,               // a regular file, read once the program has ended
  Pipe,               // a pipe that the test reads to its end while the program runs
  PipeWithoutReader,  // a pipe whose reading end is closed before the program starts
};

struct CutseqStreams {
  // Bytes that come to standard input through a pipe, written as a shell pipeline's writer
  // would (by a process of its own on POSIX systems, by a thread of the test on Windows);
  // without them standard input is the test's own.
  std::optional<std::string> pipedInput = std::nullopt;
  // A file that standard input is redirected from, as "< file" makes it.
  std::optional<std::filesystem::path> inputFile = std::nullopt;
  StandardOutput output = StandardOutput::File;
  // With StandardOutput::File: an existing file that standard output is appended to, as
  // ">> file" makes it, instead of a file of the test's own; the run's out is then empty.
  std::optional<std::filesystem::path> appendedOutput = std::nullopt;
  Privileges privileges = Privileges::AsIs;
  // The most address space the program may take, in bytes (setrlimit, so POSIX only).
  std::optional<std::uint64_t> addressSpace = std::nullopt;
};

CutseqRun RunCutseq(const std::vector<std::string>& arguments, const CutseqStreams& streams);

CutseqRun RunCutseq(const std::vector<std::string>& arguments,
                    Privileges privileges = Privileges::AsIs);

#ifdef _WIN32
// A run with arguments as the wide command line gives them, which may hold what UTF-8 cannot
// (a lone surrogate).
CutseqRun RunCutseqWide(const std::vector<std::wstring>& arguments, const CutseqStreams& streams);

// How a process that the test started ended.
struct ProcessEnd {
  int exitCode = -1;      // -1 where it did not start, or was ended
  bool timedOut = false;  // ended after running far longer than any run takes
  std::string notRun;     // why it did not start or end by itself
};

// Starts cutseq.exe with arguments and the given standard handles, which it inherits, and waits
// for it.
ProcessEnd RunCutseqWithHandles(const std::vector<std::wstring>& arguments, void* input,
                                void* output, void* error);
#endif

Bytes ReadBytes(const std::filesystem::path& path);

// The lines of a program's output, without their line feeds.
std::vector<std::string> Lines(const std::string& output);

// text with each occurrence of from replaced by to, for outputs that differ only in a name.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// Expects the output that outputWithName gives for a 20,000-byte name to be the one it gives for
// a name as wide as columns are padded to, with only the name, in double quotes, longer in each of
// its uses: one long name lengthens only the lines that show it.
void ExpectALongNameToLengthenOnlyItsLines(
    const std::function<std::string(const std::string& name)>& outputWithName, std::size_t uses);

}  // namespace quindle::testing
