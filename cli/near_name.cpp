/*
 * Finds the single name that a mistyped word comes closest to, or none. NearName sets leading
 * dashes aside, measures each remaining name against the word with Slips, and keeps the nearest
 * one within a limit that depends on the word's length. A tie for nearest gives no answer.
 */
#include "cli/near_name.h"

#include <algorithm>
#include <limits>

namespace quindle::cli {
namespace {

// The fewest slips (a letter changed, left out or added, two neighbours swapped) that make a
// into b.
std::size_t Slips(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of making the first i letters of a into the first j of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      // A swap costs 1 instead of two changes: "lsit" becomes "list" in one slip.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view word) {
  // A word of dashes alone gives an empty view; without the minimum, substr would throw.
  return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

}  // namespace

std::optional<std::string> NearName(std::string_view word, const std::vector<std::string>& names) {
  constexpr std::size_t kShortestTold = 3;
  const std::string_view letters = WithoutDashes(word);
  if (letters.size() < kShortestTold) return std::nullopt;
  const std::size_t allowed = letters.size() >= 6 ? 2 : 1;
  std::optional<std::string> nearest;
  std::size_t nearestSlips = std::numeric_limits<std::size_t>::max();
  bool tie = false;
  for (const std::string& name : names) {
    const std::string_view nameLetters = WithoutDashes(name);
    // "-o" is no near miss of "--o", nor "--json" of "json".
    if (name.size() - nameLetters.size() != word.size() - letters.size()) continue;
    // The start of a name costs 1 however much is missing, so "obj" is near "objects".
    const std::size_t slips = nameLetters == letters             ? 0
                              : nameLetters.starts_with(letters) ? 1
                                                                 : Slips(letters, nameLetters);
    // A name typed correctly is no near miss.
    if (slips == 0 || slips > allowed) continue;
    if (slips < nearestSlips) {
      nearest = name;
      nearestSlips = slips;
      tie = false;
    } else if (slips == nearestSlips) {
      tie = true;
    }
  }
  if (tie) return std::nullopt;
  return nearest;
}

}  // namespace quindle::cli
