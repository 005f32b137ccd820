#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The tool as a whole, for its program and for whatever runs it in-process (tests, benchmarks):
// the command line in, the exit code out. Free of the command-line library, which only the
// commands themselves need.
namespace quindle::cli {

// Runs cutseq on its command line (argv[0] first) and gives its exit code.
int RunCutseq(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunCutseq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quindle::cli
