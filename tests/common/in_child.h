#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "testsupport/files.h"

namespace quindle::testing {

enum class Privileges { AsIs, Dropped };

// Runs check in a forked child that the system ends after a few seconds, so that an operation
// that would wait forever fails the test instead of hanging it. check gives an empty text when
// all is well, and otherwise what went wrong, which the failure then shows. With
// Privileges::Dropped the child first becomes an ordinary user, so that permissions bind; the
// child runs no program, so this works from a build tree that user cannot enter.
inline void ExpectInChild(const std::function<std::string()>& check,
                          Privileges privileges = Privileges::AsIs) {
  EXPECT_EXIT(
      {
        constexpr unsigned kSecondsAllowed = 10;
        ::alarm(kSecondsAllowed);
        if (privileges == Privileges::Dropped && !DropRootPrivileges()) {
          std::fputs("cannot drop root privileges\n", stderr);
          std::_Exit(2);
        }
        const std::string problem = check();
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        std::_Exit(problem.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace quindle::testing
