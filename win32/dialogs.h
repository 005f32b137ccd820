#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/handles.h"

// The two kinds of modal dialog that the window uses, behind small interfaces so that tests can
// answer them from a script; the system's own dialogs are what users see, and what the window's
// end-to-end tests answer as a user does. The edit forms are the window's own dialogs
// (win32/edit_form.h), which tests fill in with keys.
namespace quindle {

// The window's open-file dialog. It keeps nothing between shows: the filter and the initial name
// come with each show.
class Win32FileDialog {
 public:
  virtual ~Win32FileDialog() = default;

  // filter holds pairs of description and pattern separated by '|' (ParseFilterList), the
  // first of them chosen; the dialog starts with initialName where it is not empty. owner is the
  // window that the dialog belongs to, or none while the window is not shown. Returns when the
  // user has closed the dialog: the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::filesystem::path> ShowOpen(std::string_view filter,
                                                        const std::filesystem::path& initialName,
                                                        WindowHandle owner) = 0;

  // The same as a save dialog, for a file to write: a name of a file that exists is asked about
  // before it is taken.
  virtual std::optional<std::filesystem::path> ShowSave(std::string_view filter,
                                                        const std::filesystem::path& initialName,
                                                        WindowHandle owner) = 0;
};

// Modal message boxes with no icon: with one OK button, or a question with buttons of its own.
class Win32MessageBoxes {
 public:
  virtual ~Win32MessageBoxes() = default;

  // text and title are single-byte texts (Windows-1252). Returns when the user has pressed OK.
  virtual void Show(std::string_view text, std::string_view title, WindowHandle owner) = 0;

  // A question with buttons (captions with '&' before their access keys), the first of them the
  // default: gives the index of the button that the user pressed; Escape and the close button
  // press the last.
  virtual std::size_t Ask(std::string_view text, std::string_view title,
                          const std::vector<std::string_view>& buttons, WindowHandle owner) = 0;
};

// The system's open and save dialogs (GetOpenFileNameW, GetSaveFileNameW). A typed name is taken
// as typed, with no extension added, also where no such file exists, as long as its folder
// exists; names of any characters and of any length that the system allows come back whole. The
// save dialog asks before it takes the name of a file that exists; the open dialog never does.
// The dialogs leave the process's current folder as it was.
class SystemFileDialog final : public Win32FileDialog {
 public:
  std::optional<std::filesystem::path> ShowOpen(std::string_view filter,
                                                const std::filesystem::path& initialName,
                                                WindowHandle owner) override;
  std::optional<std::filesystem::path> ShowSave(std::string_view filter,
                                                const std::filesystem::path& initialName,
                                                WindowHandle owner) override;
};

// The system's message box (MessageBoxW) with one OK button and no icon, and its task dialog
// (TaskDialogIndirect) for a question, with the question's own buttons and no icon.
class SystemMessageBoxes final : public Win32MessageBoxes {
 public:
  void Show(std::string_view text, std::string_view title, WindowHandle owner) override;
  std::size_t Ask(std::string_view text, std::string_view title,
                  const std::vector<std::string_view>& buttons, WindowHandle owner) override;
};

// A filter list of description and pattern pairs separated by '|' in the form that the system's
// open dialog takes: each description and its patterns (separated by ';') ended by a zero, and
// one more zero after the last pair.
std::wstring DialogFilter(std::string_view filter);

}  // namespace quindle
