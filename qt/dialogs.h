#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

// The two kinds of modal dialog that the window uses, behind small interfaces so that tests can
// answer them from a script; the Qt implementations are what users see.
namespace quindle {

// The window's open-file dialog, shown modally as an open dialog. It keeps nothing between
// shows: the filter and the initial name come with each show.
class QtFileDialog {
 public:
  virtual ~QtFileDialog() = default;

  // filter holds pairs of description and pattern separated by '|' (ParseFilterList); the
  // dialog starts with initialName where it is not empty. Returns when the user has closed the
  // dialog: the chosen name, or nothing when the user cancelled.
  virtual std::optional<std::filesystem::path> ShowOpen(
      std::string_view filter, const std::filesystem::path& initialName) = 0;

  // The same as a save dialog, for a file to write: a name that exists is asked about before it
  // is taken.
  virtual std::optional<std::filesystem::path> ShowSave(
      std::string_view filter, const std::filesystem::path& initialName) = 0;
};

// Modal message boxes with one OK button and no icon.
class QtMessageBoxes {
 public:
  virtual ~QtMessageBoxes() = default;

  // Returns when the user has pressed OK.
  virtual void Show(const QString& text, const QString& title) = 0;

  // A question with buttons, the first of them the default: gives the index of the button the
  // user pressed; Escape and the close button press the last.
  virtual std::size_t Ask(const QString& text, const QString& title,
                          const QStringList& buttons) = 0;
};

// Qt's own file dialog (never the desktop's native one), in open mode. A typed name that names
// no file is accepted; names are matched against the patterns regardless of letter case. Qt's
// dialog keeps the folders it visited in Qt's user settings; the program points those at a
// folder of its own for the run (see app/main.cpp).
class QtStandardFileDialog final : public QtFileDialog {
 public:
  std::optional<std::filesystem::path> ShowOpen(std::string_view filter,
                                                const std::filesystem::path& initialName) override;
  std::optional<std::filesystem::path> ShowSave(std::string_view filter,
                                                const std::filesystem::path& initialName) override;
};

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

// Qt's message box, at least as wide as TitleBarWidth(title), so that the window manager
// shows its title whole.
class QtStandardMessageBoxes final : public QtMessageBoxes {
 public:
  void Show(const QString& text, const QString& title) override;
  std::size_t Ask(const QString& text, const QString& title, const QStringList& buttons) override;
};

// The width that a title bar needs to show title whole: the title in a bold face of the
// application's font, with room for the window manager's buttons, window icon and margins.
int TitleBarWidth(const QString& title);

// A single-byte text (Windows-1252) as Qt shows it, and what the user typed as one: a character
// that Windows-1252 has not becomes an escape ("\u{4E00}"), so that it is refused, not lost.
QString QStringFromText(std::string_view text);
std::string TextFromQString(const QString& text);

// File names between Qt and the file system, in the encoding that the system uses for names.
std::filesystem::path PathFromQString(const QString& name);
QString QStringFromPath(const std::filesystem::path& path);

}  // namespace quindle
