#include "win32/win32_window.h"

#include <algorithm>

#include "common/utf16_text.h"
#include "viewer/quindle_frm.h"
#include "win32/resource_ids.h"
#include "win32/window_font.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common controls' subclassing and tooltips, and the mouse's place in a message; after
// <windows.h>, which they need.
#include <commctrl.h>
#include <windowsx.h>

namespace quindle {
namespace {

constexpr const wchar_t* kWindowClass = L"Quindle_Frm";
// Identifiers of the controls: their place in the layout, above those that the system's dialog
// keys send (IDOK, IDCANCEL).
constexpr int kFirstControlId = 100;

// The window: a title bar with a close button and a fixed border, no minimize or maximize
// button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;

// The calls of Windows 10 that lay a window out at its own monitor's scale, where the system has
// them; older systems lay out at the system's scale.
struct ScaleCalls {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  DpiForWindow dpiForWindow = nullptr;
  AdjustForDpi adjustForDpi = nullptr;
};

const ScaleCalls& Scale() {
  static const ScaleCalls calls = [] {
    ScaleCalls found;
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
      found.dpiForWindow = reinterpret_cast<ScaleCalls::DpiForWindow>(
          reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
      found.adjustForDpi = reinterpret_cast<ScaleCalls::AdjustForDpi>(
          reinterpret_cast<void*>(::GetProcAddress(user, "AdjustWindowRectExForDpi")));
    }
    return found;
  }();
  return calls;
}

int DotsPerInchOf(HWND window) {
  if (Scale().dpiForWindow != nullptr) {
    if (const UINT dpi = Scale().dpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = ::GetDC(window);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(window, screen);
  return dpi > 0 ? dpi : kBaseDotsPerInch;
}

// The window's outer size for a client area of size at dotsPerInch.
SIZE OuterSize(SIZE client, int dotsPerInch) {
  RECT rect{0, 0, client.cx, client.cy};
  if (Scale().adjustForDpi != nullptr) {
    Scale().adjustForDpi(&rect, kWindowStyle, FALSE, kWindowExStyle,
                         static_cast<UINT>(dotsPerInch));
  } else {
    ::AdjustWindowRectEx(&rect, kWindowStyle, FALSE, kWindowExStyle);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// A control's place in the window's client area at dotsPerInch: its container's place plus its
// own, each turned into pixels as the layout gives them.
RECT PlaceInWindow(const ControlLayout& entry, int dotsPerInch) {
  int left = PixelsAt(entry.place.left, dotsPerInch);
  int top = PixelsAt(entry.place.top, dotsPerInch);
  if (entry.container != Control::Quindle_Frm) {
    const TwipRect& container = LayoutOf(entry.container).place;
    left += PixelsAt(container.left, dotsPerInch);
    top += PixelsAt(container.top, dotsPerInch);
  }
  return RECT{left, top, left + PixelsAt(entry.place.width, dotsPerInch),
              top + PixelsAt(entry.place.height, dotsPerInch)};
}

struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
  // Each control that takes the focus is a group of its own, so that the arrow keys never move
  // the focus out of it.
  constexpr DWORD kFocusTaker = WS_TABSTOP | WS_GROUP;
  switch (kind) {
    case ControlKind::Frame:
      // Below the controls it holds, it must not paint over them.
      return {L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS, 0};
    case ControlKind::List:
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | kFocusTaker,
              WS_EX_CLIENTEDGE};
    case ControlKind::Label:
      // A caption is shown as it is: an '&' marks no access key.
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | kFocusTaker, 0};
    case ControlKind::Window:
      break;
  }
  return {L"STATIC", 0, 0};
}

std::optional<ListKey> ListKeyOf(WPARAM key) {
  switch (key) {
    case VK_UP:
      return ListKey::Up;
    case VK_DOWN:
      return ListKey::Down;
    case VK_PRIOR:
      return ListKey::PageUp;
    case VK_NEXT:
      return ListKey::PageDown;
    case VK_HOME:
      return ListKey::Home;
    case VK_END:
      return ListKey::End;
    default:
      return std::nullopt;
  }
}

// The row of list at a point of its client area, or -1 where none is there.
int RowAt(HWND list, POINT point) {
  const LRESULT found = ::SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  return HIWORD(found) != 0 ? -1 : static_cast<int>(LOWORD(found));
}

// Whether a row of list shows cut short: its text, set one pixel in from the row's left as the
// list sets it, is wider than what the row shows.
bool IsCutShort(HWND list, int row, const std::wstring& text) {
  RECT place{};
  if (::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&place)) == LB_ERR) {
    return false;
  }
  RECT client{};
  ::GetClientRect(list, &client);
  HDC dc = ::GetDC(list);
  HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, before);
  ::ReleaseDC(list, dc);
  return 1 + extent.cx > std::min(place.right, client.right) - place.left;
}

// A row's text (LB_GETTEXT).
std::wstring RowText(HWND list, int row) {
  const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool IsEnter(const MSG* message) {
  return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_CHAR) &&
         message->wParam == VK_RETURN;
}

// Gives a message to the window's dialog keys (Tab, Enter, Space) first, then to its window.
void Dispatch(HWND window, MSG& message) {
  if (window == nullptr || !::IsDialogMessageW(window, &message)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

// The window's and its controls' procedures, with access to the window they belong to.
class Win32Window::Procedures {
 public:
  static LRESULT CALLBACK Window(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(window, message, wParam, lParam);
  }

  // A movement key selects the row that the logic names for it, where it names one
  // (ListSelection::RowForKey): the first row or the last. The list moves there itself, taking
  // the key as Home or End with its keyboard cursor on that row (where a list without a
  // selection selects the cursor's row, whatever the key), so that it keeps its focus rectangle
  // in step (a row selected from outside kept the rectangle after the focus left), and tells the
  // window of the new selection as for any key.
  //
  // A tooltip shows the whole text of a row cut short; moved to another row, the mouse takes the
  // tooltip of the row it left away, so that the next one asks for its own text.
  //
  // The editing's messages (the context menu's buttons and keys, a double click) are the
  // window's to take first.
  static LRESULT CALLBACK List(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR windowData) {
    if (reinterpret_cast<Win32Window*>(windowData)
            ->HandleEditingMessage(list, message, wParam, lParam)) {
      return 0;
    }
    if (message == WM_MOUSEMOVE) {
      auto* self = reinterpret_cast<Win32Window*>(windowData);
      const int row = RowAt(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (list != self->listUnderMouse_ || row != self->rowUnderMouse_) {
        self->listUnderMouse_ = list;
        self->rowUnderMouse_ = row;
        ::SendMessageW(self->tooltip_, TTM_POP, 0, 0);
      }
    }
    const std::optional<ListKey> key = message == WM_KEYDOWN ? ListKeyOf(wParam) : std::nullopt;
    if (auto* self = reinterpret_cast<Win32Window*>(windowData); key && self->logic_ != nullptr) {
      const bool cutScenes = self->ControlOf(list) == Control::CutSceneList;
      if (const std::optional<int> row = cutScenes ? self->logic_->CutSceneList_KeyDown(*key)
                                                   : self->logic_->Actors_KeyDown(*key)) {
        ::SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(*row), FALSE);
        return ::DefSubclassProc(list, message, *row == 0 ? VK_HOME : VK_END, lParam);
      }
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
  }

  // Enter presses the button as Space does; a held Enter presses it once.
  static LRESULT CALLBACK Button(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    switch (message) {
      case WM_GETDLGCODE:
        // The dialog keys would take Enter as the window's default button otherwise.
        if (IsEnter(reinterpret_cast<const MSG*>(lParam))) {
          return DLGC_WANTMESSAGE | ::DefSubclassProc(button, message, wParam, lParam);
        }
        break;
      case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
          constexpr LPARAM kRepeated = LPARAM{1} << 30;
          if ((lParam & kRepeated) == 0) ::SendMessageW(button, BM_CLICK, 0, 0);
          return 0;
        }
        break;
      case WM_CHAR:
        if (wParam == VK_RETURN) return 0;
        break;
      default:
        break;
    }
    return ::DefSubclassProc(button, message, wParam, lParam);
  }
};

Win32Window::Win32Window(Win32FileDialog& fileDialog, Win32MessageBoxes& messages)
    : fileDialog_(fileDialog), messages_(messages) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  static const ATOM registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Procedures::Window;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(QUINDLE_ICON_RESOURCE));
    // The title bar's, of the size that it shows.
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(QUINDLE_ICON_RESOURCE), IMAGE_ICON,
        ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass);
  }();
  if (registered == 0) return;

  const ControlLayout& layout = LayoutOf(Control::Quindle_Frm);
  window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, WideFromText(layout.caption).c_str(),
                              kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  controls_[static_cast<std::size_t>(Control::Quindle_Frm)] = window_;

  // Made in the order of the table, which is the tab order.
  for (const ControlLayout& entry : kWindowLayout) {
    if (entry.kind == ControlKind::Window) continue;
    const ControlClass kind = ClassOf(entry.kind);
    const DWORD style = WS_CHILD | kind.style | (entry.startsShown ? WS_VISIBLE : 0) |
                        (entry.startsEnabled ? 0 : WS_DISABLED);
    HWND control = ::CreateWindowExW(
        kind.exStyle, kind.name, WideFromText(entry.caption).c_str(), style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(entry.control))), instance, nullptr);
    controls_[static_cast<std::size_t>(entry.control)] = control;
    if (entry.kind == ControlKind::List) {
      ::SetWindowSubclass(control, &Procedures::List, 0, reinterpret_cast<DWORD_PTR>(this));
    } else if (entry.kind == ControlKind::Button) {
      ::SetWindowSubclass(control, &Procedures::Button, 0, reinterpret_cast<DWORD_PTR>(this));
    }
  }
  // One tooltip for both lists, which asks the window for the text of the row under the mouse.
  tooltip_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  for (const Control list : {Control::CutSceneList, Control::Actors}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control(list));
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The frames go to the bottom, below the controls they hold; the order of the others, which
  // the dialog keys follow, stays.
  for (const ControlLayout& entry : kWindowLayout) {
    if (entry.kind == ControlKind::Frame) {
      ::SetWindowPos(control(entry.control), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  LayOut(DotsPerInchOf(window_));
}

Win32Window::~Win32Window() {
  if (window_ != nullptr) {
    logic_ = nullptr;  // the logic may be gone already
    ::DestroyWindow(window_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
  if (buttonFont_ != nullptr) ::DeleteObject(buttonFont_);
}

WindowHandle Win32Window::control(Control control) const {
  return controls_[static_cast<std::size_t>(control)];
}

int Win32Window::ControlId(Control control) { return kFirstControlId + static_cast<int>(control); }

Control Win32Window::ControlOf(WindowHandle window) const {
  const auto found = std::find(controls_.begin(), controls_.end(), window);
  return found == controls_.end() ? Control::Quindle_Frm
                                  : static_cast<Control>(found - controls_.begin());
}

void Win32Window::LayOut(int dotsPerInch) {
  dotsPerInch_ = dotsPerInch;
  FontHandle font = CreateWindowFont(dotsPerInch, FontRole::Text);
  FontHandle buttonFont = CreateWindowFont(dotsPerInch, FontRole::Button);
  for (const ControlLayout& entry : kWindowLayout) {
    if (entry.kind == ControlKind::Window) continue;
    HWND child = control(entry.control);
    ::SendMessageW(child, WM_SETFONT,
                   reinterpret_cast<WPARAM>(entry.kind == ControlKind::Button ? buttonFont : font),
                   FALSE);
    if (entry.kind == ControlKind::List) {
      // A new font sets the rows to its own line height, which is less.
      const LRESULT fontRows = ::SendMessageW(child, LB_GETITEMHEIGHT, 0, 0);
      const int rows = std::max(static_cast<int>(fontRows), ListRowPixels(dotsPerInch));
      ::SendMessageW(child, LB_SETITEMHEIGHT, 0, MAKELPARAM(rows, 0));
    }
    const RECT place = PlaceInWindow(entry, dotsPerInch);
    ::SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
  if (buttonFont_ != nullptr) ::DeleteObject(buttonFont_);
  font_ = font;
  buttonFont_ = buttonFont;

  const TwipRect& place = LayoutOf(Control::Quindle_Frm).place;
  const SIZE client{PixelsAt(place.width, dotsPerInch), PixelsAt(place.height, dotsPerInch)};
  SIZE outer = OuterSize(client, dotsPerInch);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A frame may be drawn at another scale than the window's (Wine keeps the system's), so the
  // window grows or shrinks once more by what its client area then lacks or has too much.
  RECT drawn{};
  ::GetClientRect(window_, &drawn);
  if (drawn.right != client.cx || drawn.bottom != client.cy) {
    outer.cx += client.cx - drawn.right;
    outer.cy += client.cy - drawn.bottom;
    ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

LRESULT Win32Window::Handle(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  switch (message) {
    case WM_COMMAND: {
      // An editing command's key, which no control sends.
      if (const std::optional<EditCommand> command = CommandOfId(LOWORD(wParam));
          command && lParam == 0) {
        RunCommand(*command);
        return 0;
      }
      const Control from = ControlOf(reinterpret_cast<HWND>(lParam));
      const int id = LOWORD(wParam);
      if (from == Control::Quindle_Frm || id != ControlId(from)) break;
      if (LayoutOf(from).kind == ControlKind::List && HIWORD(wParam) == LBN_SELCHANGE) {
        ForwardSelection(from);
      } else if (LayoutOf(from).kind == ControlKind::List && HIWORD(wParam) == LBN_DBLCLK) {
        DoubleClicked(from);
      } else if (from == Control::SaveOrvane5 && HIWORD(wParam) == BN_CLICKED) {
        if (logic_ != nullptr) logic_->SaveOrvane5_Click();
      }
      return 0;
    }
    case WM_NOTIFY: {
      auto* asked = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (asked->hdr.hwndFrom != tooltip_ || asked->hdr.code != TTN_GETDISPINFOW) break;
      tooltipText_ = CutShortRowText(reinterpret_cast<HWND>(asked->hdr.idFrom));
      asked->lpszText = tooltipText_.data();
      return 0;
    }
    case WM_DPICHANGED: {
      // The window keeps the place that the system suggests, at the size of the new scale.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut(HIWORD(wParam));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus)) focusToRestore_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // The control that had the focus gets it back, or the first one.
      HWND target = focusToRestore_;
      if (target == nullptr || !::IsWindowVisible(target) || !::IsWindowEnabled(target)) {
        target = control(FocusOrder().front());
      }
      ::SetFocus(target);
      return 0;
    }
    case WM_CLOSE:
      // Unsaved changes may keep the window open.
      if (logic_ != nullptr && !logic_->Form_QueryUnload()) return 0;
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (logic_ != nullptr) logic_->Form_Unload();
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      tooltip_ = nullptr;  // owned by the window, it went with it
      controls_.fill(nullptr);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32Window::ForwardSelection(Control list) {
  if (logic_ == nullptr) return;
  const LRESULT selected = ::SendMessageW(control(list), LB_GETCURSEL, 0, 0);
  const bool cutScenes = list == Control::CutSceneList;
  if (selected == LB_ERR) {
    if (cutScenes) {
      logic_->CutSceneList_Deselect();
    } else {
      logic_->Actors_Deselect();
    }
    return;
  }
  const int row = static_cast<int>(selected);
  if (logic_->selectedRow(list) == row) return;
  if (cutScenes) {
    logic_->CutSceneList_Click(row);
  } else {
    logic_->Actors_Click(row);
  }
}

std::wstring Win32Window::CutShortRowText(WindowHandle list) const {
  if (list != listUnderMouse_ || rowUnderMouse_ < 0) return {};
  std::wstring text = RowText(list, rowUnderMouse_);
  return IsCutShort(list, rowUnderMouse_, text) ? text : std::wstring();
}

WindowHandle Win32Window::DialogOwner() const {
  return window_ != nullptr && ::IsWindowVisible(window_) ? window_ : nullptr;
}

void Win32Window::SetRows(Control list, const std::vector<std::string>& rows) {
  HWND listWindow = control(list);
  ::SendMessageW(listWindow, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(listWindow, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : rows) {
    ::SendMessageW(listWindow, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(WideFromText(row).c_str()));
  }
  ::SendMessageW(listWindow, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(listWindow, nullptr, TRUE);
}

void Win32Window::SelectRow(Control list, int row) {
  ::SendMessageW(control(list), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Win32Window::SetCaption(Control control, std::string_view caption) {
  ::SetWindowTextW(this->control(control), WideFromText(caption).c_str());
}

void Win32Window::EnableAndShow(Control button) {
  ::EnableWindow(control(button), TRUE);
  ::ShowWindow(control(button), SW_SHOW);
}

std::optional<std::filesystem::path> Win32Window::AskForFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  return fileDialog_.ShowOpen(filter, initialName, DialogOwner());
}

void Win32Window::ShowMessage(std::string_view text, std::string_view title) {
  messages_.Show(text, title, DialogOwner());
}

void Win32Window::ShowWindow() {
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(control(FocusOrder().front()));
  ::UpdateWindow(window_);
}

int Win32Window::RunMessageLoop() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!TranslateCommandKeys(message)) Dispatch(window_, message);
  }
  return static_cast<int>(message.wParam);
}

bool Win32Window::ProcessPendingMessages() {
  bool quit = false;
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      continue;
    }
    if (!TranslateCommandKeys(message)) Dispatch(window_, message);
  }
  return quit;
}

}  // namespace quindle
