#include "win32/dialogs.h"

#include <vector>

#include "common/utf16_text.h"
#include "viewer/front_end.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common dialogs and the task dialog; after <windows.h>, which they need.
#include <commctrl.h>
#include <commdlg.h>

namespace quindle {
namespace {

// Room for the longest path that the system's wide calls take.
constexpr DWORD kLongestPath = 32768;

enum class FileDialogMode { Open, Save };

std::optional<std::filesystem::path> ShowFileDialog(FileDialogMode mode, std::string_view filter,
                                                    const std::filesystem::path& initialName,
                                                    WindowHandle owner) {
  const std::wstring filterForm = DialogFilter(filter);
  std::vector<wchar_t> name(kLongestPath, L'\0');
  initialName.native().copy(name.data(), name.size() - 1);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filterForm.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = kLongestPath;
  // No title, folder or extension of its own; a name of no file is the caller's to create, and
  // the current folder stays as it was, as relative paths elsewhere rely on it.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  if (mode == FileDialogMode::Save) dialog.Flags |= OFN_OVERWRITEPROMPT;
  const bool chosen = mode == FileDialogMode::Save ? ::GetSaveFileNameW(&dialog) != 0
                                                   : ::GetOpenFileNameW(&dialog) != 0;
  if (!chosen) return std::nullopt;
  return std::filesystem::path(std::wstring(name.data()));
}

// The identifier of a question's button number index; the system's own identifiers (IDOK to
// IDCONTINUE) lie below.
constexpr int kFirstAnswerId = 100;

}  // namespace

std::wstring DialogFilter(std::string_view filter) {
  std::wstring form;
  for (const FilterEntry& entry : ParseFilterList(filter)) {
    form += WideFromText(entry.description);
    form += L'\0';
    for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
      if (i > 0) form += L';';
      form += WideFromText(entry.patterns[i]);
    }
    form += L'\0';
  }
  form += L'\0';
  return form;
}

std::optional<std::filesystem::path> SystemFileDialog::ShowOpen(
    std::string_view filter, const std::filesystem::path& initialName, WindowHandle owner) {
  return ShowFileDialog(FileDialogMode::Open, filter, initialName, owner);
}

std::optional<std::filesystem::path> SystemFileDialog::ShowSave(
    std::string_view filter, const std::filesystem::path& initialName, WindowHandle owner) {
  return ShowFileDialog(FileDialogMode::Save, filter, initialName, owner);
}

void SystemMessageBoxes::Show(std::string_view text, std::string_view title, WindowHandle owner) {
  ::MessageBoxW(owner, WideFromText(text).c_str(), WideFromText(title).c_str(), MB_OK);
}

std::size_t SystemMessageBoxes::Ask(std::string_view text, std::string_view title,
                                    const std::vector<std::string_view>& buttons,
                                    WindowHandle owner) {
  if (buttons.empty()) return 0;
  const std::wstring content = WideFromText(text);
  const std::wstring caption = WideFromText(title);
  std::vector<std::wstring> captions;
  for (const std::string_view button : buttons) captions.push_back(WideFromText(button));
  std::vector<TASKDIALOG_BUTTON> choices;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    choices.push_back({kFirstAnswerId + static_cast<int>(i), captions[i].c_str()});
  }
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  // Escape and the close button give IDCANCEL, which is the last button's answer.
  dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  dialog.pszWindowTitle = caption.c_str();
  dialog.pszContent = content.c_str();
  dialog.cButtons = static_cast<UINT>(choices.size());
  dialog.pButtons = choices.data();
  dialog.nDefaultButton = kFirstAnswerId;
  int pressed = IDCANCEL;
  if (FAILED(::TaskDialogIndirect(&dialog, &pressed, nullptr, nullptr))) pressed = IDCANCEL;
  const int index = pressed - kFirstAnswerId;
  if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) return buttons.size() - 1;
  return static_cast<std::size_t>(index);
}

}  // namespace quindle
