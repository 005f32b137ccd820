#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "cli/system.h"

// "cutseq settings": the viewer's settings as its registry store holds them, and
// "cutseq settings set-objects-file", which points the viewer at an object-ID file.
namespace quindle::cli {

// What the two commands run on a store: output goes to out, failures to err, one line each;
// each gives the tool's exit code.
// On a store file:
int ListSettings(const std::filesystem::path& store, std::ostream& out, std::ostream& err);
int SetObjectsFile(const std::filesystem::path& store, std::string_view utf8Path, std::ostream& out,
                   std::ostream& err);
// On the system's registry (Windows), where the listing shows the viewer's key,
// HKEY_LOCAL_MACHINE\Software\Osmarin:
int ListSettings(const SystemRegistry& system, std::ostream& out, std::ostream& err);
int SetObjectsFile(const SystemRegistry& system, std::string_view utf8Path, std::ostream& out,
                   std::ostream& err);

}  // namespace quindle::cli
