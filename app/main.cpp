// The viewer: starts the window on the user's settings and runs until it is closed. "quindle
// FILE" opens FILE as if the open dialog had chosen it; --help and --version are answered
// without a window.

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <vector>

#include "common/io.h"
#include "qt/dialogs.h"
#include "qt/qt_window.h"
#include "settings/store/file_registry.h"
#include "viewer/command_line.h"
#include "viewer/quindle_frm.h"

int main(int argc, char** argv) {
  // Read before Qt starts, so that --help and --version need no display.
  const std::vector<std::filesystem::path> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const quindle::ViewerCommandLine commandLine = quindle::ParseViewerCommandLine(arguments);
  if (commandLine.answer) {
    std::ostream& stream = commandLine.answer->isError ? std::cerr : std::cout;
    stream << commandLine.answer->text << std::flush;
    return stream ? commandLine.answer->exitStatus : 1;
  }

  // Qt's own dialogs and message boxes, never the desktop's, so that they behave alike everywhere.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // Qt is given the program's name alone: the command line is the viewer's, and Qt's own
  // options would take file names that start with "-".
  int qtArgumentCount = argc > 0 ? 1 : 0;
  QApplication application(qtArgumentCount, argv);
  QApplication::setApplicationName("Quindle");
  QApplication::setDesktopFileName("quindle");
  const quindle::RunScopedQtSettings qtSettings;

  quindle::FileRegistry registry(quindle::FileRegistry::DefaultStorePath());
  quindle::QtStandardFileDialog fileDialog;
  quindle::QtStandardMessageBoxes messages;
  quindle::QtWindow window(fileDialog, messages);
  quindle::Quindle_Frm logic(registry, window, quindle::ExecutableDirectory());
  window.SendEventsTo(logic);

  const quindle::LoadOutcome outcome = logic.Form_Load(commandLine.file);
  if (outcome != quindle::LoadOutcome::Shown) return quindle::ExitStatusOf(outcome);
  return QApplication::exec();
}
