#pragma once

#include <string>
#include <string_view>

namespace quindle {

// What --version prints for program ("quindle", "cutseq"): its name and version, the copyright
// and the licence, each on a line of its own, without a line feed at the end.
std::string VersionText(std::string_view program);

}  // namespace quindle
