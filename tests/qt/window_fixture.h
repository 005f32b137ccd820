#pragma once

// What the Qt window's tests share: dialogs answered from a script, a store and folders of the
// test's own, and the window with its logic.

#include <QJsonObject>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "qt/dialogs.h"
#include "qt/qt_window.h"
#include "settings/registry_api.h"
#include "settings/settings_mod.h"
#include "testsupport/files.h"
#include "testsupport/window_samples.h"
#include "viewer/quindle_frm.h"

namespace quindle::testing {

// Answers each show with the next scripted name; an empty name is a cancel. Remembers what each
// show was given.
class ScriptedFileDialog final : public QtFileDialog {
 public:
  struct Shown {
    std::string filter;
    std::filesystem::path fileName;  // the name the dialog started with
  };

  void Answer(const std::filesystem::path& name) { answers_.push_back(name); }
  void Cancel() { answers_.emplace_back(); }

  std::optional<std::filesystem::path> ShowOpen(std::string_view filter,
                                                const std::filesystem::path& initialName) override;
  // The save dialog takes its answers from the same script.
  std::optional<std::filesystem::path> ShowSave(std::string_view filter,
                                                const std::filesystem::path& initialName) override;

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::deque<std::filesystem::path> answers_;
  std::vector<Shown> shown_;
};

// Records every message; each is answered with OK at once, and each question with the next
// scripted button (its index), or the last button where none is scripted.
class ScriptedMessages final : public QtMessageBoxes {
 public:
  struct Message {
    QString text;
    QString title;
    bool windowVisible;   // whether the window was on screen when the message showed
    QStringList buttons;  // a question's
  };

  void WatchWindow(const QWidget* window) { window_ = window; }
  void Show(const QString& text, const QString& title) override {
    messages_.push_back({text, title, window_ != nullptr && window_->isVisible(), {}});
  }
  void Press(std::size_t button) { answers_.push_back(button); }
  std::size_t Ask(const QString& text, const QString& title, const QStringList& buttons) override {
    messages_.push_back({text, title, window_ != nullptr && window_->isVisible(), buttons});
    if (answers_.empty()) return static_cast<std::size_t>(buttons.size()) - 1;
    const std::size_t answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  const std::vector<Message>& messages() const { return messages_; }

 private:
  const QWidget* window_ = nullptr;
  std::vector<Message> messages_;
  std::deque<std::size_t> answers_;
};

// A window and its logic over a store, a program folder and a data folder of its own, with
// scripted dialogs.
struct WindowFixture {
  // The window's program folder is the fixture's own, or programFolder when given.
  explicit WindowFixture(const std::filesystem::path& programFolder = {});

  // Writes the sample object-ID file into the data folder and names it in the store.
  void UseSampleObjectIds();
  // Does that, and has the dialog answer with the sample table, plain or packed.
  void AnswerWithSampleTable(bool package);
  // Runs the start-up and waits until the window is on screen: empty where it is, else what
  // went otherwise, for QCOMPARE(fixture.Show(), QString()).
  QString Show();
  std::filesystem::path WriteData(const std::string& name, const Bytes& bytes);

  QListWidget* list(const char* name) const;
  QString caption(const char* name) const;
  // The texts of a list's rows, in order.
  QStringList rows(const char* name) const;

  TempDir program;
  TempDir data;
  std::unique_ptr<RegistryApi> store;
  ScriptedFileDialog dialog;
  ScriptedMessages messages;
  std::unique_ptr<QtWindow> window;
  std::unique_ptr<Quindle_Frm> logic;
};

// The names of the entries of a folder, sorted.
QStringList FolderEntries(const std::filesystem::path& folder);

// A file's bytes, and bytes, in the form that test failures print readably.
QByteArray FileContent(const std::filesystem::path& file);
QByteArray AsByteArray(const Bytes& bytes);

// What "cutseq list FILE --json" prints for file, run from the built tool; empty where it fails,
// with its message as a warning.
QJsonObject ListJson(const std::filesystem::path& file);

// A path as Qt's text.
QString Q(const std::filesystem::path& path);

// Selects a row as a user does, with a left click on it.
void ClickRow(QListWidget* list, int row);
// Gives window the keyboard, as the window manager does, and presses key in it.
void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The one selected row of a list, or -1 where none is, -2 where several are.
int SelectedRow(const QListWidget* list);

}  // namespace quindle::testing

namespace quindle {
// Lets QCOMPARE print outcomes.
char* toString(LoadOutcome outcome);
}  // namespace quindle
