#include "win32/dialogs.h"

#include <vector>

#include "common/utf16_text.h"
#include "viewer/front_end.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common dialogs; after <windows.h>, which they need.
#include <commdlg.h>

namespace quindle {
namespace {

// Room for the longest path that the system's wide calls take.
constexpr DWORD kLongestPath = 32768;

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
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  return std::filesystem::path(std::wstring(name.data()));
}

void SystemMessageBoxes::Show(std::string_view text, std::string_view title, WindowHandle owner) {
  ::MessageBoxW(owner, WideFromText(text).c_str(), WideFromText(title).c_str(), MB_OK);
}

}  // namespace quindle
