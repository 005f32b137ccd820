// cutseq: the cut-scene tables and object-ID files that the viewer opens, for scripts and batch
// work: lists, checks, unpacking, packing and building.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/system.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = quindle::cli::PrepareProgram(argc, argv);
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return quindle::cli::RunCutseq(static_cast<int>(pointers.size()), pointers.data(), std::cout,
                                 std::cerr);
}
