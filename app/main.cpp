// The viewer: starts the window on the user's settings and runs until it is closed.

#include <QApplication>

#include "common/io.h"
#include "qt/dialogs.h"
#include "qt/qt_window.h"
#include "settings/store/file_registry.h"
#include "viewer/quindle_frm.h"

int main(int argc, char** argv) {
  // Qt's own dialogs and message boxes, never the desktop's, so that they behave alike everywhere.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quindle");
  QApplication::setDesktopFileName("quindle");
  const quindle::RunScopedQtSettings qtSettings;

  quindle::FileRegistry registry(quindle::FileRegistry::DefaultStorePath());
  quindle::QtFileDialog fileDialog;
  quindle::QtMessageBoxes messages;
  quindle::QtWindow window(fileDialog, messages);
  quindle::Quindle_Frm logic(registry, window, quindle::ExecutableDirectory());
  window.SendEventsTo(logic);

  const quindle::LoadOutcome outcome = logic.Form_Load();
  if (outcome != quindle::LoadOutcome::Shown) return quindle::ExitStatusOf(outcome);
  return QApplication::exec();
}
