// The Win32 window's editing: the commands' menus and keys, the forms, the questions, the save
// dialog and the rows kept in view.

#include <algorithm>

#include "common/utf16_text.h"
#include "viewer/quindle_frm.h"
#include "viewer/texts.h"
#include "win32/edit_form.h"
#include "win32/menus.h"
#include "win32/win32_window.h"

// Last: its macros take names that the headers above use.
#include <windows.h>

namespace quindle {

void Win32Window::OfferEditing() {
  if (logic_ == nullptr) return;
  logic_->AllowEditing(*this);
  editingOffered_ = true;
}

bool Win32Window::commandEnabled(EditCommand command) const {
  return commandEnabled_[static_cast<std::size_t>(command)];
}

void Win32Window::EnableCommand(EditCommand command, bool enabled) {
  commandEnabled_[static_cast<std::size_t>(command)] = enabled;
}

void Win32Window::RunCommand(EditCommand command) {
  // The logic runs only a command that applies, and keeps the window's menus and keys in step.
  if (logic_ != nullptr) logic_->EditMenu_Click(command);
}

bool Win32Window::TranslateCommandKeys(WindowMessage& message) {
  if (!editingOffered_ || window_ == nullptr ||
      (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) {
    return false;
  }
  return commandKeys_.Translate(window_, ControlOf(message.hwnd), message);
}

void Win32Window::DoubleClicked(Control list) {
  if (!doubleClickOnRow_) return;
  if (const std::optional<EditCommand> command = DoubleClickCommand(list)) RunCommand(*command);
}

void Win32Window::OpenContextMenu(Control list, std::optional<std::pair<int, int>> at) {
  HWND listWindow = control(list);
  POINT place{};
  if (at) {
    place = POINT{at->first, at->second};
  } else {
    // Under the selected row, or at the list's top where none is selected.
    RECT row{};
    const LRESULT selected = ::SendMessageW(listWindow, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR ||
        ::SendMessageW(listWindow, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                       reinterpret_cast<LPARAM>(&row)) == LB_ERR) {
      row = RECT{};
    }
    place = POINT{row.left, row.bottom};
    ::ClientToScreen(listWindow, &place);
  }
  HMENU menu = ::CreatePopupMenu();
  for (const EditCommandEntry& entry : kEditCommands) {
    if (!OfferedIn(entry, list)) continue;
    if (entry.startsGroup && ::GetMenuItemCount(menu) > 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    const UINT state = commandEnabled(entry.command) ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(CommandId(entry.command)),
                  MenuItemText(entry).c_str());
  }
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       place.x, place.y, 0, window_, nullptr));
  ::DestroyMenu(menu);
  if (const std::optional<EditCommand> command = CommandOfId(chosen)) RunCommand(*command);
}

bool Win32Window::HandleEditingMessage(WindowHandle list, unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  if (!editingOffered_ || logic_ == nullptr) return false;
  const Control which = ControlOf(list);
  switch (message) {
    case WM_LBUTTONDBLCLK:
      // The list tells of a double click below its last row too, which edits nothing.
      doubleClickOnRow_ = HIWORD(::SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam)) == 0;
      return false;
    case WM_RBUTTONDOWN: {
      // The row under the button is selected first, as the one the menu's commands act on.
      ::SetFocus(list);
      const LRESULT found = ::SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(found) == 0 && ::SendMessageW(list, LB_GETCURSEL, 0, 0) != LOWORD(found)) {
        ::SendMessageW(list, LB_SETCURSEL, LOWORD(found), 0);
        ForwardSelection(which);
      }
      return true;
    }
    case WM_CONTEXTMENU: {
      const int x = static_cast<short>(LOWORD(lParam));
      const int y = static_cast<short>(HIWORD(lParam));
      // (-1, -1): asked for from the keyboard.
      OpenContextMenu(
          which, x == -1 && y == -1 ? std::nullopt : std::optional<std::pair<int, int>>({x, y}));
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool menuKey =
          wParam == VK_APPS || (wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
      if (!menuKey) return false;
      // Opened on the key's press; its release is taken too, so that the system opens no
      // menu of its own for it.
      if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) OpenContextMenu(which, std::nullopt);
      return true;
    }
    default:
      return false;
  }
}

std::optional<std::vector<std::string>> Win32Window::ShowForm(const EditForm& form) {
  return RunEditForm(form, DialogOwner(), dotsPerInch_);
}

SharingAnswer Win32Window::AskHowToShare(std::string_view question, std::string_view title) {
  constexpr std::array<SharingAnswer, 3> kAnswers{SharingAnswer::Together, SharingAnswer::OwnCopy,
                                                  SharingAnswer::Cancel};
  const std::size_t pressed = messages_.Ask(
      question, title, {texts::kChangeTogetherButton, texts::kOwnCopyButton, texts::kCancelButton},
      DialogOwner());
  return kAnswers.at(std::min(pressed, kAnswers.size() - 1));
}

CloseAnswer Win32Window::AskToSaveChanges(std::string_view question, std::string_view title) {
  constexpr std::array<CloseAnswer, 3> kAnswers{CloseAnswer::Save, CloseAnswer::Discard,
                                                CloseAnswer::GoBack};
  const std::size_t pressed = messages_.Ask(
      question, title, {texts::kSaveButton, texts::kDiscardButton, texts::kGoBackButton},
      DialogOwner());
  return kAnswers.at(std::min(pressed, kAnswers.size() - 1));
}

bool Win32Window::AskToReplace(std::string_view question, std::string_view title) {
  return messages_.Ask(question, title, {texts::kReplaceButton, texts::kCancelButton},
                       DialogOwner()) == 0;
}

std::optional<std::filesystem::path> Win32Window::AskForSaveFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  return fileDialog_.ShowSave(filter, initialName, DialogOwner());
}

void Win32Window::ShowRows(Control list, const std::vector<std::string>& rows,
                           std::optional<int> selected) {
  HWND listWindow = control(list);
  const LRESULT top = ::SendMessageW(listWindow, LB_GETTOPINDEX, 0, 0);
  SetRows(list, rows);
  ::SendMessageW(listWindow, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  // Selecting a row brings it into view.
  ::SendMessageW(listWindow, LB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : WPARAM(-1),
                 0);
}

}  // namespace quindle
