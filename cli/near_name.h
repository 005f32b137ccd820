#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle::cli {

// The one name of names that word is a near miss of, for "did you mean": one letter wrong,
// missing, added or two letters swapped (two such slips in a word of 6 letters or more), or the
// start of the name; none where word is too short to tell, or two names are equally near.
std::optional<std::string> NearName(std::string_view word, const std::vector<std::string>& names);

}  // namespace quindle::cli
