#pragma once

// What the tests of the window with Qt's real dialogs share: a script that answers each modal
// dialog as it shows, as a user does, and the ways a user answers them.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace quindle::testing {

// Answers the modal dialogs of a test in order: each step waits for a dialog of its kind and
// then acts on it. A dialog that no step expects is closed and reported, so that a test never
// waits for ever.
class DialogScript;

// Waits until every step of script has been taken; fails the test where one was not, or where a
// dialog came that no step expected.
void Finish(const DialogScript& script);

class DialogScript : public QObject {
 public:
  DialogScript() {
    connect(&timer_, &QTimer::timeout, this, &DialogScript::Poll);
    timer_.start(10);
  }

  template <typename Dialog>
  void Then(std::function<void(Dialog*)> answer) {
    steps_.push_back([answer](QWidget* widget) {
      auto* dialog = qobject_cast<Dialog*>(widget);
      if (dialog != nullptr) answer(dialog);
      return dialog != nullptr;
    });
  }

  bool done() const { return steps_.empty(); }
  const QStringList& unexpected() const { return unexpected_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (modal == answered_.data()) {
      // A dialog that its answer did not close would keep the test waiting for ever.
      if (answeredAt_.elapsed() > kAnswerGraceMilliseconds) {
        unexpected_ << QString("%1 still open after its answer").arg(ClassName(modal));
        modal->close();
      }
      return;
    }
    answered_ = modal;
    answeredAt_.start();
    if (steps_.empty() || !steps_.front()(modal)) {
      unexpected_ << ClassName(modal);
      modal->close();
      return;
    }
    steps_.pop_front();
    // A check that failed inside the step left the dialog open; close it so the test ends.
    if (QTest::currentTestFailed() && answered_ != nullptr && answered_->isVisible()) {
      answered_->close();
    }
  }

  static QString ClassName(const QWidget* widget) { return widget->metaObject()->className(); }

  static constexpr qint64 kAnswerGraceMilliseconds = 10000;
  QTimer timer_;
  std::deque<std::function<bool(QWidget*)>> steps_;
  QPointer<QWidget> answered_;
  QElapsedTimer answeredAt_;
  QStringList unexpected_;
};

// Types name into the dialog's name field and presses Return, closing the completion list
// first as a user does when it covers the field.
void TypeNameAndAccept(QFileDialog* dialog, const QString& name);

// Presses OK on a message box.
void PressOk(QMessageBox* box);

}  // namespace quindle::testing
