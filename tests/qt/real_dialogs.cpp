#include "tests/qt/real_dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

namespace quindle::testing {

void TypeNameAndAccept(QFileDialog* dialog, const QString& name) {
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  QVERIFY(field != nullptr);
  // Into the field, which then has the focus as it has for a user; the dialog tells the names
  // being typed from the rows it selected itself only while it does.
  dialog->activateWindow();
  QVERIFY(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
  QTest::mouseClick(field, Qt::LeftButton);
  QVERIFY(field->hasFocus());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);  // typed over what the field holds
  QTest::keyClicks(field, name);
  if (field->completer() != nullptr && field->completer()->popup()->isVisible()) {
    QTest::keyClick(field->completer()->popup(), Qt::Key_Escape);
  }
  QTest::keyClick(field, Qt::Key_Return);
}

void PressOk(QMessageBox* box) {
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  QVERIFY(ok != nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
}

void Finish(const DialogScript& script) {
  QVERIFY2(QTest::qWaitFor([&] { return script.done(); }),
           "a dialog that the test expected did not show");
  QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join(", ")));
}

}  // namespace quindle::testing
