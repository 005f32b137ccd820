// cutseq: the cut-scene tables and object-ID files that the viewer opens, for scripts and batch
// work: lists, checks, unpacking, packing and building.

#include <iostream>

#include "cli/commands.h"
#include "cli/system.h"

int main(int argc, char** argv) {
  return quindle::cli::RunCutseq(quindle::cli::PrepareProgram(argc, argv), std::cout, std::cerr);
}
