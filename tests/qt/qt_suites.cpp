#include "tests/qt/qt_suites.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace quindle::testing {
namespace {

std::map<std::string, QtSuiteFactory>& Suites() {
  static std::map<std::string, QtSuiteFactory> suites;
  return suites;
}

}  // namespace

bool AddQtSuite(const char* name, QtSuiteFactory make) {
  Suites().emplace(name, make);
  return true;
}

}  // namespace quindle::testing

// qt_tests SUITE [Qt Test's options]: runs the test class SUITE as its own program would, with a
// QApplication as Qt Test's QTEST_MAIN makes one.
int main(int argc, char** argv) {
  const auto& suites = quindle::testing::Suites();
  const auto suite = argc >= 2 ? suites.find(argv[1]) : suites.end();
  if (suite == suites.end()) {
    std::fputs("usage: qt_tests SUITE [options]; the suites:", stderr);
    for (const auto& [name, make] : suites) std::fprintf(stderr, " %s", name.c_str());
    std::fputs("\n", stderr);
    return 2;
  }
  // The suite's name is not one of Qt Test's arguments.
  std::vector<char*> arguments{argv[0]};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  int count = static_cast<int>(arguments.size());
  QApplication application(count, arguments.data());
  application.setAttribute(Qt::AA_Use96Dpi, true);
  const std::unique_ptr<QObject> tests = suite->second();
  return QTest::qExec(tests.get(), count, arguments.data());
}
