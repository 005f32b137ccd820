/*
 * Finds dialogs by polling the top-level windows, reads them with sent messages, and answers them
 * with posted keys or clicks. WaitForDialog gives a handle, ReadOpenDialog and ReadMessageBox turn
 * it into plain values, and TypeFileNameAndEnter, PressEnter, PressButton or PressEscape answer
 * it. DialogScript chains these on a thread of its own, since the thread that shows a modal dialog
 * is busy until the dialog closes. Sent messages return only once the dialog's thread has handled
 * them, while posted ones return at once, so an answer is followed by WaitUntilClosed before the
 * next dialog is looked for.
 */
#include "tests/win32/system_dialogs.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/utf16_text.h"

// The common dialogs' control identifiers; after <windows.h>, which it needs.
#include <dlgs.h>

namespace quindle::testing {
namespace {

constexpr std::chrono::milliseconds kPoll{20};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

struct Search {
  DWORD processId;
  HWND notThis;
  const wchar_t* windowClass;
  HWND found;
};

// Returning FALSE stops the enumeration, so the first match is kept; with no match, found keeps
// the null it was given.
BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && window != search.notThis && ::IsWindowVisible(window) &&
      ClassOf(window) == search.windowClass) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// EnumChildWindows goes down through all levels, not just the direct children. EditIn relies on
// that to reach an edit that lies inside a combo box within another control.
std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// The first edit among window and the windows inside it.
HWND EditIn(HWND window) {
  if (ClassOf(window) == L"Edit") return window;
  for (HWND child : Children(window)) {
    if (ClassOf(child) == L"Edit") return child;
  }
  return nullptr;
}

// The field that takes the file's name: an edit of its own, or the edit inside a combo box
// (with the common controls of version 6, inside the combo box of an extended one).
HWND NameField(HWND dialog) {
  // The first of the two controls that exists decides: if cmb13 is there but holds no edit, the
  // result is null and edt1 is not tried.
  for (const int id : {cmb13, edt1}) {
    if (HWND field = ::GetDlgItem(dialog, id)) return EditIn(field);
  }
  return nullptr;
}

}  // namespace

void PostKey(HWND target, WPARAM key) {
  const UINT scanCode = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  // The low 16 bits are the repeat count and the scan code starts at bit 16: Escape, scan code 1,
  // gives 0x00010001. The release adds bits 30 (was down before) and 31 (is going up), which makes
  // 0xC0010001.
  const LPARAM down = 1 | (static_cast<LPARAM>(scanCode) << 16);
  constexpr LPARAM kReleased = (LPARAM{1} << 30) | (LPARAM{1} << 31);
  ::PostMessageW(target, WM_KEYDOWN, key, down);
  ::PostMessageW(target, WM_KEYUP, key, down | kReleased);
}

void PostText(HWND target, const std::wstring& text) {
  for (const wchar_t unit : text) ::PostMessageW(target, WM_CHAR, unit, 1);
}

HWND FocusOf(HWND window) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &thread)) return nullptr;
  return thread.hwndFocus;
}

// The condition is tested before the clock, so a wait of zero still tests it once, and it is
// tested again after the last pause.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::optional<HWND> WaitForDialog(DWORD processId, HWND notThis, std::chrono::milliseconds wait,
                                  const wchar_t* windowClass) {
  const auto until = std::chrono::steady_clock::now() + wait;
  // The search runs at least once, even with a wait of zero, but not again after a pause that
  // passes the deadline.
  do {
    Search search{processId, notThis, windowClass, nullptr};
    ::EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

bool WaitUntilClosed(HWND dialog, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  // A dialog that is hidden but not yet destroyed counts as closed too.
  while (::IsWindow(dialog) && ::IsWindowVisible(dialog)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::wstring TextOf(HWND window) {
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the terminating zero in the buffer size but not in its result: for "OK" the
  // length is 2, the buffer 3, and the text is cut back to 2.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

OpenDialogView ReadOpenDialog(HWND dialog) {
  OpenDialogView view;
  view.title = TextOf(dialog);
  HWND types = ::GetDlgItem(dialog, cmb1);
  HWND name = NameField(dialog);
  view.isOpenDialog = types != nullptr && name != nullptr;
  if (types != nullptr) {
    const auto count = ::SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
      const auto length = ::SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
      if (length == CB_ERR) break;  // the dialog is filling its choices again
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      ::SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<std::size_t>(length));
      view.filterChoices.push_back(text);
    }
    // CB_GETCURSEL gives CB_ERR, which is -1, where nothing is chosen; that equals the field's
    // default.
    view.chosenFilter = static_cast<int>(::SendMessageW(types, CB_GETCURSEL, 0, 0));
  }
  if (name != nullptr) view.fileName = TextOf(name);
  return view;
}

bool TypeFileNameAndEnter(HWND dialog, const std::wstring& name) {
  // A dialog that has just shown may still be filling its fields, which would wipe what was
  // typed: the name is typed again until the field holds it.
  constexpr int kAttempts = 5;
  constexpr std::chrono::milliseconds kSettle{500};
  // An attempt that finds no field costs only one pause of 20 ms, one whose text does not match
  // about 520 ms, so the five give up after roughly 2.6 seconds at most, apart from the time the
  // messages take.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    HWND field = NameField(dialog);
    if (field == nullptr) {
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // The clearing above was sent, so it is done before the first character is queued; a retry
    // therefore starts from an empty field.
    for (const wchar_t unit : name) ::PostMessageW(field, WM_CHAR, unit, 1);
    const auto until = std::chrono::steady_clock::now() + kSettle;
    while (TextOf(field) != name && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(kPoll);
    }
    // The text is read once more after a pause, to catch a dialog that wipes the field just after
    // it matched.
    std::this_thread::sleep_for(kPoll);
    if (TextOf(field) == name) {
      PostKey(field, VK_RETURN);
      return true;
    }
  }
  return false;
}

void PressEscape(HWND dialog) {
  HWND focus = NameField(dialog);
  PostKey(focus != nullptr ? focus : dialog, VK_ESCAPE);
}

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.title = TextOf(box);
  for (HWND child : Children(box)) {
    if (!::IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
    if (kind == L"Button") {
      view.buttons.push_back(TextOf(child));
    } else if (kind == L"Static") {
      // The type is a number in the low style bits, so it is masked out before the comparison;
      // other style bits would spoil a plain one.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        view.showsIcon = view.showsIcon || ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else if (const std::wstring text = TextOf(child); text.size() > view.text.size()) {
        view.text = text;
      }
    }
  }
  return view;
}

void PressEnter(HWND box) {
  // A box without a child of identifier IDOK gets the key itself.
  HWND ok = ::GetDlgItem(box, IDOK);
  PostKey(ok != nullptr ? ok : box, VK_RETURN);
}

bool PressButton(HWND dialog, const std::wstring& caption) {
  // Only direct children are searched, each search going on after the button found last. Captions
  // must match exactly, including an ampersand that marks an access key.
  for (HWND button = ::FindWindowExW(dialog, nullptr, L"Button", nullptr); button != nullptr;
       button = ::FindWindowExW(dialog, button, L"Button", nullptr)) {
    if (TextOf(button) == caption) {
      ::PostMessageW(button, BM_CLICK, 0, 0);
      return true;
    }
  }
  ADD_FAILURE() << "no button " << TextFromWide(caption);
  PressEscape(dialog);
  return false;
}

// The steps run on the new thread, and the future's destructor waits for it, so whatever they
// capture by reference must be declared before the script. windowClass is kept as a pointer and
// must stay valid as long. Finish can be called once, as get() empties the future.
DialogScript::DialogScript(std::vector<Step> steps, const wchar_t* windowClass,
                           std::chrono::milliseconds wait)
    : done_(std::async(std::launch::async, [steps = std::move(steps), windowClass, wait] {
        HWND previous = nullptr;
        for (std::size_t i = 0; i < steps.size(); ++i) {
          const std::optional<HWND> dialog =
              WaitForDialog(::GetCurrentProcessId(), previous, wait, windowClass);
          if (!dialog) return "dialog " + std::to_string(i + 1) + " did not show";
          steps[i](*dialog);
          // This waits for the default time, not for wait. Escape then tries to close a dialog
          // that stayed, so that the call showing it can return and the test can go on to Finish.
          if (!WaitUntilClosed(*dialog)) {
            PressEscape(*dialog);
            return "dialog " + std::to_string(i + 1) + " stayed after its answer";
          }
          previous = *dialog;
        }
        // The lambda's return type is deduced, so this must be a std::string like the failure
        // texts; a bare literal would not compile.
        return std::string();
      })) {}

}  // namespace quindle::testing
