#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"
#include "objectid/objectid.h"

namespace quindle::cli {

using ObjectTablesResult = Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure>;

// Loads the object-ID file at path, any name and folder, or a pipe ("-" for standard input); the
// file is never created.
ObjectTablesResult LoadObjectFile(const std::filesystem::path& path);

// The "--objects OBJFILE" option of a command: an object-ID file that the command may be given.
// Lives as long as the command, since the parser writes into it.
class ObjectFileOption {
 public:
  ObjectFileOption(CLI::App& command, const std::string& description);

  // The tables of the file given, or none (nullptr) when the option was left out.
  ObjectTablesResult LoadIfGiven() const;

  // Refuses as a wrong command line (CLI::ValidationError) this option and the command's input
  // both naming standard input, which can be read only once.
  void RefuseSharedStandardInput(const std::filesystem::path& input) const;

 private:
  std::filesystem::path path_;
  CLI::Option* option_;
};

}  // namespace quindle::cli
