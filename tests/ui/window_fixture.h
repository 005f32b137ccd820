#pragma once

// What the window tests share: dialogs answered from a script, a store and folders of the
// test's own, and the table and object-ID files that the tests open.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/io.h"
#include "settings/registry_api.h"
#include "settings/settings_mod.h"
#include "testsupport/files.h"
#include "ui/dialogs.h"
#include "ui/quindle_frm.h"

namespace quindle::testing {

// Answers each ShowOpen with the next scripted name; an empty name is a cancel. Remembers what
// each show was given.
class ScriptedFileDialog final : public FileDialog {
 public:
  struct Shown {
    std::string filter;
    std::filesystem::path fileName;
  };

  void Answer(const std::filesystem::path& name) { answers_.push_back(name); }
  void Cancel() { answers_.emplace_back(); }

  void SetFilter(const std::string& filter) override { filter_ = filter; }
  void SetFileName(const std::filesystem::path& fileName) override { fileName_ = fileName; }
  std::filesystem::path FileName() const override { return fileName_; }
  void ShowOpen() override;

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::string filter_;
  std::filesystem::path fileName_;
  std::deque<std::filesystem::path> answers_;
  std::vector<Shown> shown_;
};

// Records every message; each is answered with OK at once.
class ScriptedMessages final : public MessageBoxes {
 public:
  struct Message {
    QString text;
    QString title;
    bool windowVisible;  // whether the window was on screen when the message showed
  };

  void WatchWindow(const QWidget* window) { window_ = window; }
  void Show(const QString& text, const QString& title) override {
    messages_.push_back({text, title, window_ != nullptr && window_->isVisible()});
  }

  const std::vector<Message>& messages() const { return messages_; }

 private:
  const QWidget* window_ = nullptr;
  std::vector<Message> messages_;
};

// The value "valueName" of "HKEY_LOCAL_MACHINE\<subKey>" as stored, or "(missing)".
std::string StoredValue(RegistryApi& store, const std::string& subKey,
                        const std::string& valueName);

// The object-ID file of the tests. Version 5 names slots 0, 1 and 500 "Lara5", "Gu\xe9rard5"
// (Windows-1252) and "Last5"; version 4 names them "Lara4", "Guerard4", "Last4"; slot 7 has
// no name. Every other slot is empty too.
std::string SampleObjectIdFile();

// The table of the tests. Header "\0\0Q<b>\x81\n"; cut-scenes 1, 3, 4, 5, 30 and 44 have
// records (see window_fixture.cpp), every other entry is zero and so reads the header's
// bytes, whose actor count is 0: "Empty".
Bytes SampleTable();

// A window over a store, a program folder and a data folder of its own, with scripted dialogs.
struct WindowFixture {
  // The window's program folder is the fixture's own, or programFolder when given.
  explicit WindowFixture(const std::filesystem::path& programFolder = {});

  // Writes the sample object-ID file into the data folder and names it in the store.
  void UseSampleObjectIds();
  // Does that, and has the dialog answer with the sample table, plain or packed.
  void AnswerWithSampleTable(bool package);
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
  std::unique_ptr<Quindle_Frm> window;
};

// The names of the entries of a folder, sorted.
QStringList FolderEntries(const std::filesystem::path& folder);

// A file's bytes, and bytes, in the form that test failures print readably.
QByteArray FileContent(const std::filesystem::path& file);
QByteArray AsByteArray(const Bytes& bytes);

// Selects a row as a user does, with a left click on it.
void ClickRow(QListWidget* list, int row);
// The selected row of a list, or -1.
int SelectedRow(const QListWidget* list);

// Changes the current folder for the lifetime of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace quindle::testing

namespace quindle {
// Lets QCOMPARE print outcomes.
char* toString(LoadOutcome outcome);
}  // namespace quindle
