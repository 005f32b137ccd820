#pragma once

#include <QObject>
#include <memory>

// The Qt window's test classes are one program, qt_tests, so that their sources compile together
// and Qt's headers are read once for several of them. ctest starts it once for each class, named
// by its first argument: each class still runs in a process and a QApplication of its own, as
// it would in a program of its own.
namespace quindle::testing {

using QtSuiteFactory = std::unique_ptr<QObject> (*)();

// Adds a test class under its name; true, so that a file-scope constant can hold the call.
bool AddQtSuite(const char* name, QtSuiteFactory make);

template <class Suite>
std::unique_ptr<QObject> MakeQtSuite() {
  return std::make_unique<Suite>();
}

}  // namespace quindle::testing

// Adds the class Suite of namespace quindle::testing, from that namespace.
#define QUINDLE_QT_SUITE(Suite) \
  [[maybe_unused]] static const bool kQtSuiteAdded##Suite = AddQtSuite(#Suite, &MakeQtSuite<Suite>)
