#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The two kinds of modal dialog that the window uses, behind small interfaces so that tests can
// answer them from a script; the Qt implementations are what users see.
namespace quindle {

// The window's open-file dialog: a filter list, a file name that can be set and read, shown
// modally as an open dialog.
class FileDialog {
 public:
  virtual ~FileDialog() = default;

  // Pairs of description and pattern separated by '|', as in
  // "Orvane5 Cutscenes|cutseq.bin". A pattern may list several names separated by ';'.
  virtual void SetFilter(const std::string& filter) = 0;
  virtual void SetFileName(const std::filesystem::path& fileName) = 0;
  virtual std::filesystem::path FileName() const = 0;

  // Shows the dialog and returns when the user has closed it. Afterwards the file name is the
  // chosen one, or empty when the user cancelled.
  virtual void ShowOpen() = 0;
};

// Modal message boxes with one OK button and no icon.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Returns when the user has pressed OK.
  virtual void Show(const QString& text, const QString& title) = 0;
};

struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// The entries of a filter list; a description without a pattern after it is dropped.
std::vector<FilterEntry> ParseFilterList(std::string_view filter);

// Qt's own file dialog (never the desktop's native one), in open mode. A typed name that names
// no file is accepted; names are matched against the patterns regardless of letter case. Qt's
// dialog keeps the folders it visited in Qt's user settings; the program points those at a
// folder of its own for the run (see app/main.cpp).
class QtFileDialog final : public FileDialog {
 public:
  void SetFilter(const std::string& filter) override { filter_ = filter; }
  void SetFileName(const std::filesystem::path& fileName) override { fileName_ = fileName; }
  std::filesystem::path FileName() const override { return fileName_; }
  void ShowOpen() override;

 private:
  std::string filter_;
  std::filesystem::path fileName_;
};

// Qt's message box, at least as wide as TitleBarWidth(title), so that the window manager
// shows its title whole.
// Qt's file dialog keeps the folders it visited in Qt's user settings and writes them whenever it
// closes, cancelled or not. While an object of this class lives, those settings go to a folder
// of its own that goes with it: they leave nothing in the user's settings, and every run starts
// in the current folder. One per process, made once the application exists.
class RunScopedQtSettings {
 public:
  RunScopedQtSettings();
  bool isValid() const { return folder_.isValid(); }

 private:
  QTemporaryDir folder_;
};

class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(const QString& text, const QString& title) override;
};

// The width that a title bar needs to show title whole: the title in a bold face of the
// application's font, with room for the window manager's buttons, window icon and margins.
int TitleBarWidth(const QString& title);

// File names between Qt and the file system, in the encoding that the system uses for names.
std::filesystem::path PathFromQString(const QString& name);
QString QStringFromPath(const std::filesystem::path& path);

}  // namespace quindle
