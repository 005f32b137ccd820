// The near names that the tool's messages offer ("did you mean").

#include "cli/near_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quindle::cli {
namespace {

TEST(NearName, ANearMissOfOneNameIsThatNameAndNothingElseIsAny) {
  const std::vector<std::string> commands{"list", "unpack", "pack", "check", "set-objects-file"};
  const std::vector<std::string> options{"--objects", "--output", "--json", "-o", "-h"};
  const struct {
    const char* word;
    const std::vector<std::string>& names;
    std::optional<std::string> near;
  } cases[] = {
      {"chek", commands, "check"},                       // a letter missing
      {"lsit", commands, "list"},                        // two letters swapped
      {"unpak", commands, "unpack"},                     // one slip, as near to nothing else
      {"setobjectsfile", commands, "set-objects-file"},  // two slips in a long word
      {"--object", options, "--objects"},                // a letter missing
      {"--obj", options, "--objects"},                   // the start of a name
      {"--jsno", options, "--json"},                     // two letters swapped
      {"ls", commands, std::nullopt},                    // too short to tell
      {"--o", options, std::nullopt},                    // too short to tell
      {"json", options, std::nullopt},                   // an option has its dashes
      {"-json", options, std::nullopt},                  // and as many of them
      {"show", commands, std::nullopt},                  // nothing near
      {"list", commands, std::nullopt},                  // the name itself is no near miss
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.word);
    EXPECT_EQ(NearName(each.word, each.names), each.near);
  }
  // Two names as near as each other: no guess.
  EXPECT_EQ(NearName("bat", {"bit", "but"}), std::nullopt);
}

}  // namespace
}  // namespace quindle::cli
