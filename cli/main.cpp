// cutseq: the cut-scene tables and object-ID files that the viewer opens, for scripts and batch
// work: lists, checks, unpacking, packing and building.

#include <iostream>

#include "cli/cutseq.h"
#include "cli/failure.h"
#include "cli/system.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  namespace cli = quindle::cli;
  const cli::StandardStreams streams;
  const auto arguments = cli::ProgramArguments(argc, argv);
  if (!arguments) {
    cli::ReportError(std::cerr, arguments.error());
    return cli::kExitUsage;
  }
  const int exitCode = cli::RunCutseq(arguments.value(), std::cout, std::cerr);
  // Output that is still held (--help, say) must reach its reader before success is reported.
  return exitCode == cli::kExitSuccess ? cli::FinishOutput(std::cout, std::cerr) : exitCode;
}
