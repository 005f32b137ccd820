#include "win32/edit_form.h"

#include <algorithm>

#include "common/utf16_text.h"
#include "viewer/edit_forms.h"
#include "viewer/layout.h"
#include "viewer/texts.h"
#include "win32/window_font.h"

// Last: its macros take names that the headers above use.
#include <windows.h>

namespace quindle {
namespace {

// The form's measures in pixels at 100 %, scaled to the window's scale.
constexpr int kMargin = 10;
constexpr int kLabelGap = 8;       // between a label and its field
constexpr int kLabelDrop = 3;      // a label's top below its field's, so that their texts align
constexpr int kFieldHeight = 20;   // of an edit box, and of a combo box closed
constexpr int kReasonHeight = 13;  // the line under a field
constexpr int kFieldGap = 4;       // below a reason's line
constexpr int kNarrowestField = 160;
constexpr int kWidestField = 320;
constexpr int kChoiceRoom = 30;  // a combo box's arrow and margins beside its text
constexpr int kDropDownHeight = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// The reason's colour: a dark red that reads on the dialog's face.
constexpr COLORREF kReasonColour = RGB(160, 0, 0);

// The form's controls' identifiers: three for each field, above the system's IDOK..IDCONTINUE.
constexpr int kFirstFieldControlId = 1000;
constexpr int kControlsPerField = 3;

// A message that the form posts itself to check its fields once the notification that changed
// one has run its course, when a combo box's text is the text that it shows.
constexpr UINT kCheckFields = WM_APP + 1;

struct FormState {
  FormState(const EditForm& shown, int scale) : form(shown), dotsPerInch(scale) {}

  const EditForm& form;
  int dotsPerInch;
  HFONT font = nullptr;
  HFONT buttonFont = nullptr;
  std::vector<HWND> fields;
  std::vector<HWND> reasons;
  bool filtering = false;  // while the form itself changes a combo box's list and text
  bool checkPosted = false;
  std::optional<std::vector<std::string>> accepted;
};

int Scaled(const FormState& state, int pixels) {
  return ::MulDiv(pixels, state.dotsPerInch, kBaseDotsPerInch);
}

std::wstring WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string FieldText(const FormState& state, std::size_t index) {
  return TextFromWide(WindowTextOf(state.fields[index]));
}

bool HasChoices(const FormState& state, std::size_t index) {
  return !state.form.fields[index].choices.empty();
}

// The widest of texts in font, in pixels.
int WidestText(HWND window, HFONT font, const std::vector<std::wstring>& texts) {
  HDC dc = ::GetDC(window);
  HGDIOBJ before = ::SelectObject(dc, font);
  int widest = 0;
  for (const std::wstring& text : texts) {
    RECT bounds{};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
                DT_CALCRECT | DT_SINGLELINE);
    widest = std::max(widest, static_cast<int>(bounds.right));
  }
  ::SelectObject(dc, before);
  ::ReleaseDC(window, dc);
  return widest;
}

HWND MakeControl(HWND dialog, const wchar_t* kind, const std::wstring& text, DWORD style,
                 DWORD exStyle, int id, HFONT font) {
  HWND control = ::CreateWindowExW(exStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                   0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void SetChoices(HWND combo, const std::vector<std::string>& choices) {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& choice : choices) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromText(choice).c_str()));
  }
}

// Checks every field, shows each one's reason under it, and enables OK while none is refused.
bool CheckFields(FormState& state, HWND dialog) {
  state.checkPosted = false;
  bool taken = true;
  for (std::size_t i = 0; i < state.fields.size(); ++i) {
    const std::optional<std::string> refused = state.form.check(i, FieldText(state, i));
    const std::wstring reason = refused ? WideFromText(*refused) : std::wstring();
    if (WindowTextOf(state.reasons[i]) != reason) {
      ::SetWindowTextW(state.reasons[i], reason.c_str());
    }
    taken = taken && !refused;
  }
  ::EnableWindow(::GetDlgItem(dialog, IDOK), taken ? TRUE : FALSE);
  return taken;
}

void PostCheck(FormState& state, HWND dialog) {
  if (state.checkPosted) return;
  state.checkPosted = true;
  ::PostMessageW(dialog, kCheckFields, 0, 0);
}

// The user changed the text of combo box index: its list offers the choices that the text finds,
// dropped down while there are any; the text and its selection stay as typed.
void FilterChoices(FormState& state, std::size_t index) {
  HWND combo = state.fields[index];
  const std::wstring typed = WindowTextOf(combo);
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  const std::vector<std::string> found =
      ObjectChoicesMatching(state.form.fields[index].choices, TextFromWide(typed));
  state.filtering = true;
  SetChoices(combo, found);
  const bool dropped = ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (found.empty() == dropped) {
    ::SendMessageW(combo, CB_SHOWDROPDOWN, found.empty() ? FALSE : TRUE, 0);
  }
  // Dropping the list down may have chosen the first choice that starts as typed, which a Down
  // would then pass over: none is chosen until the user chooses.
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  if (::GetComboBoxInfo(combo, &parts) && parts.hwndList != nullptr) {
    ::SendMessageW(parts.hwndList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  ::SetWindowTextW(combo, typed.c_str());
  ::SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
  state.filtering = false;
}

// A field index's place among the form's controls, where the notification came from one.
std::optional<std::size_t> FieldOf(const FormState& state, HWND control) {
  const auto found = std::find(state.fields.begin(), state.fields.end(), control);
  if (found == state.fields.end()) return std::nullopt;
  return static_cast<std::size_t>(found - state.fields.begin());
}

void MakeControls(FormState& state, HWND dialog) {
  ::SetWindowTextW(dialog, WideFromText(state.form.title).c_str());
  state.font = CreateWindowFont(state.dotsPerInch, FontRole::Text);
  state.buttonFont = CreateWindowFont(state.dotsPerInch, FontRole::Button);

  std::vector<std::wstring> captions;
  std::vector<std::wstring> choices;
  for (const FormField& field : state.form.fields) {
    captions.push_back(WideFromText(field.caption));
    for (const std::string& choice : field.choices) choices.push_back(WideFromText(choice));
  }
  const int labelWidth = WidestText(dialog, state.font, captions);
  const int fieldWidth =
      std::clamp(WidestText(dialog, state.font, choices) + Scaled(state, kChoiceRoom),
                 Scaled(state, kNarrowestField), Scaled(state, kWidestField));
  const int margin = Scaled(state, kMargin);
  const int fieldLeft = margin + labelWidth + Scaled(state, kLabelGap);
  const int fieldHeight = Scaled(state, kFieldHeight);
  const int reasonHeight = Scaled(state, kReasonHeight);

  // Made in the order of the tab keys: each label, its field and its reason, then the buttons.
  int top = margin;
  for (std::size_t i = 0; i < state.form.fields.size(); ++i) {
    const FormField& field = state.form.fields[i];
    const int base = kFirstFieldControlId + kControlsPerField * static_cast<int>(i);
    HWND label = MakeControl(dialog, L"STATIC", captions[i], SS_LEFT, 0, base, state.font);
    ::MoveWindow(label, margin, top + Scaled(state, kLabelDrop), labelWidth, reasonHeight, FALSE);
    HWND editor = nullptr;
    if (field.choices.empty()) {
      editor = MakeControl(dialog, L"EDIT", WideFromText(field.text),
                           ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, base + 1,
                           state.font);
      ::MoveWindow(editor, fieldLeft, top, fieldWidth, fieldHeight, FALSE);
    } else {
      editor = MakeControl(dialog, L"COMBOBOX", L"",
                           CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0,
                           base + 1, state.font);
      // A combo box's height is that of its list dropped down; it sizes its closed part itself.
      ::MoveWindow(editor, fieldLeft, top, fieldWidth, Scaled(state, kDropDownHeight), FALSE);
      // Its closed part as high as an edit box: the text's line within the borders.
      ::SendMessageW(editor, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                     fieldHeight - 2 * ::GetSystemMetrics(SM_CYEDGE) - 2);
      SetChoices(editor, field.choices);
      ::SetWindowTextW(editor, WideFromText(field.text).c_str());
    }
    HWND reason =
        MakeControl(dialog, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, base + 2, state.font);
    ::MoveWindow(reason, fieldLeft, top + fieldHeight + 1, fieldWidth, reasonHeight, FALSE);
    state.fields.push_back(editor);
    state.reasons.push_back(reason);
    top += fieldHeight + 1 + reasonHeight + Scaled(state, kFieldGap);
  }

  const int buttonWidth = Scaled(state, kButtonWidth);
  const int buttonHeight = Scaled(state, kButtonHeight);
  const int gap = Scaled(state, kButtonGap);
  const int right = fieldLeft + fieldWidth;
  HWND ok = MakeControl(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, IDOK,
                        state.buttonFont);
  HWND cancel = MakeControl(dialog, L"BUTTON", WideFromText(texts::kCancelButton),
                            BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, IDCANCEL, state.buttonFont);
  top += gap;
  ::MoveWindow(ok, right - 2 * buttonWidth - gap, top, buttonWidth, buttonHeight, FALSE);
  ::MoveWindow(cancel, right - buttonWidth, top, buttonWidth, buttonHeight, FALSE);
  ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);

  // The client area around it all, the dialog centred over its owner (or the screen).
  RECT outer{0, 0, right + margin, top + buttonHeight + margin};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT over{};
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  if (owner != nullptr) {
    ::GetWindowRect(owner, &over);
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
  }
  ::SetWindowPos(dialog, nullptr, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Accept(FormState& state, HWND dialog) {
  // A form that a field refuses is never accepted, whatever pressed OK.
  if (!CheckFields(state, dialog)) return;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < state.fields.size(); ++i) texts.push_back(FieldText(state, i));
  state.accepted = std::move(texts);
  ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK FormProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& state = *reinterpret_cast<FormState*>(lParam);
    MakeControls(state, dialog);
    CheckFields(state, dialog);
    if (!state.fields.empty()) {
      HWND first = state.fields.front();
      ::SetFocus(first);
      if (HasChoices(state, 0)) {
        ::SendMessageW(first, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      } else {
        ::SendMessageW(first, EM_SETSEL, 0, -1);
      }
    }
    return FALSE;  // the focus is set
  }
  auto* state = reinterpret_cast<FormState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (id == IDOK) {
        Accept(*state, dialog);
        return TRUE;
      }
      if (id == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      const std::optional<std::size_t> field = FieldOf(*state, reinterpret_cast<HWND>(lParam));
      if (!field || state->filtering) return FALSE;
      if (code == CBN_EDITCHANGE) FilterChoices(*state, *field);
      if (code == CBN_SELENDOK) {
        // Enter or a click on a choice of the dropped list takes it into the field.
        HWND combo = state->fields[*field];
        const LRESULT chosen = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (chosen != CB_ERR) {
          std::wstring text(
              static_cast<std::size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, chosen, 0)) + 1,
              L'\0');
          text.resize(static_cast<std::size_t>(
              ::SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text.data()))));
          state->filtering = true;
          ::SetWindowTextW(combo, text.c_str());
          ::SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
          state->filtering = false;
        }
      }
      if (code == EN_CHANGE || code == CBN_EDITCHANGE || code == CBN_SELCHANGE ||
          code == CBN_SELENDOK || code == CBN_CLOSEUP) {
        PostCheck(*state, dialog);
      }
      return FALSE;
    }
    case kCheckFields:
      CheckFields(*state, dialog);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const auto reason =
          std::find(state->reasons.begin(), state->reasons.end(), reinterpret_cast<HWND>(lParam));
      if (reason == state->reasons.end()) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, kReasonColour);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return FALSE;
  }
}

// A dialog of no controls, which the form fills in as it starts.
struct alignas(DWORD) EmptyDialogTemplate {
  DLGTEMPLATE head;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

}  // namespace

int FormLabelId(std::size_t index) {
  return kFirstFieldControlId + kControlsPerField * static_cast<int>(index);
}
int FormFieldId(std::size_t index) { return FormLabelId(index) + 1; }
int FormReasonId(std::size_t index) { return FormLabelId(index) + 2; }

std::optional<std::vector<std::string>> RunEditForm(const EditForm& form, WindowHandle owner,
                                                    int dotsPerInch) {
  EmptyDialogTemplate empty{};
  empty.head.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  FormState state(form, dotsPerInch);
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &empty.head, owner, &FormProcedure,
                            reinterpret_cast<LPARAM>(&state));
  if (state.font != nullptr) ::DeleteObject(state.font);
  if (state.buttonFont != nullptr) ::DeleteObject(state.buttonFont);
  return state.accepted;
}

}  // namespace quindle
