// The window as it is drawn: its size and frame, where each control sits at each scale, its
// first captions, and a face in which every caption fits its control at 100 %, 150 % and 200 %.

#include "viewer/layout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/utf16_text.h"
#include "tests/win32/window_fixture.h"
#include "win32/window_font.h"

// The common controls' messages; after <windows.h>, which they need.
#include <commctrl.h>

namespace quindle::testing {
namespace {

// The scales that a monitor is commonly set to, in dots per inch.
constexpr int kScales[] = {96, 144, 192};

// The window told by the system that its monitor's scale changed, as when it is moved to
// another monitor or the user changes the scale.
void ScaleTo(WindowFixture& fixture, int dotsPerInch) {
  // WM_DPICHANGED carries the new scale in both words of wParam and a rectangle for the window in
  // lParam; the present rectangle serves as that one. SendMessageW returns once the window has
  // handled the message, so callers can measure right after this.
  RECT place{};
  ::GetWindowRect(fixture.window->handle(), &place);
  ::SendMessageW(fixture.window->handle(), WM_DPICHANGED, MAKEWPARAM(dotsPerInch, dotsPerInch),
                 reinterpret_cast<LPARAM>(&place));
}

SIZE ClientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so right and bottom are already the width and the height.
  return SIZE{client.right, client.bottom};
}

// What a text needs in a control's font: its width, and the font's line height.
SIZE TextNeeds(HWND control, const std::wstring& text) {
  HDC dc = ::GetDC(control);
  // Asked of the control on each call, so that a font set after a change of scale is the one
  // measured.
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  // A device context starts with a stock font, which would give the wrong widths. The earlier
  // object goes back in before the release, so the control's font isn't left selected.
  HGDIOBJ before = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, before);
  ::ReleaseDC(control, dc);
  // The width is this text's own; the height is the font's ascent plus descent, the same for every
  // text in that font.
  return SIZE{extent.cx, metrics.tmHeight};
}

std::string Describe(const std::string& text, SIZE needs, SIZE room, int dotsPerInch) {
  return "\"" + text + "\" needs " + std::to_string(needs.cx) + " x " + std::to_string(needs.cy) +
         ", has " + std::to_string(room.cx) + " x " + std::to_string(room.cy) + " at " +
         std::to_string(dotsPerInch) + " dpi";
}

// Both directions must fit, and a text exactly as large as its room still does.
bool Fits(SIZE needs, SIZE room) { return needs.cx <= room.cx && needs.cy <= room.cy; }

// One expected place. The rectangle counts from the container's client area, and its right and
// bottom lie just outside the control: 312 to 385 is a width of 73.
struct Placement {
  Control control;
  const wchar_t* windowClass;
  Control container;
  RECT at100;  // in pixels at 100 %
};

// The places of the window's design, in pixels at 100 % (15 twips to a pixel).
const Placement kPlacements[] = {
    {Control::Frame1, L"Button", Control::Quindle_Frm, {0, 0, 401, 217}},
    {Control::CutSceneList, L"ListBox", Control::Frame1, {8, 16, 153, 202}},
    {Control::NumItems, L"Static", Control::Frame1, {160, 16, 305, 33}},
    {Control::NumFrames, L"Static", Control::Frame1, {160, 48, 313, 65}},
    {Control::SoundTrack, L"Static", Control::Frame1, {160, 80, 321, 97}},
    {Control::SaveOrvane5, L"Button", Control::Frame1, {312, 16, 385, 33}},
    {Control::Frame2, L"Button", Control::Quindle_Frm, {0, 224, 401, 417}},
    {Control::Actors, L"ListBox", Control::Frame2, {8, 16, 153, 189}},
    {Control::NumMeshes, L"Static", Control::Frame2, {160, 24, 273, 49}},
    {Control::FrameOffset, L"Static", Control::Frame2, {160, 48, 289, 65}},
};

// Multiplies before it divides, so only the last fraction is dropped: 401 at 144 dpi is 57744 / 96
// = 601. Dividing first would turn 144 / 96 into 1 and lose the scale.
int Scaled(int pixelsAt100, int dotsPerInch) { return pixelsAt100 * dotsPerInch / 96; }

class Win32LayoutTest : public ::testing::Test {
 protected:
  // googletest makes a new fixture object for each test, so each test opens its own table before
  // it touches the window.
  WindowFixture fixture;
};

TEST_F(Win32LayoutTest, TheWindowHasAFixedBorderATitleAndOnlyACloseButton) {
  fixture.OpenSampleTable(false);
  HWND window = fixture.window->handle();
  EXPECT_EQ(WindowText(window), "Cutseq editor");
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole value demands
  // both, where a test for non-zero would pass with one.
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(style & WS_SYSMENU, 0u) << "the close button";
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_TRUE(::IsWindowVisible(window));
  // The program's icon, in the title bar too.
  EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICON), 0u);
  EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICONSM), 0u);
}

TEST_F(Win32LayoutTest, TheClientAreaFollowsTheScale) {
  fixture.OpenSampleTable(false);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    // Shows that the window took the scale over, before its sizes are judged by it.
    EXPECT_EQ(fixture.window->dotsPerInch(), scale);
    const SIZE client = ClientSize(fixture.window->handle());
    // The client area is a little larger than the two frames, which end at 401 and 417. At 144 dpi
    // it is 607 by 630, the half pixel of the width being dropped.
    EXPECT_EQ(client.cx, Scaled(405, scale)) << scale;
    EXPECT_EQ(client.cy, Scaled(420, scale)) << scale;
  }
}

TEST_F(Win32LayoutTest, ControlsSitWhereTheyBelongAtEveryScale) {
  fixture.OpenSampleTable(true);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    for (const Placement& expected : kPlacements) {
      // Names the control and the scale in each failure below, which the bare numbers wouldn't
      // tell.
      SCOPED_TRACE(std::string(LayoutOf(expected.control).name) + " at " + std::to_string(scale));
      HWND control = fixture.control(expected.control);
      // Ends the test at once, as the calls below need a real handle.
      ASSERT_NE(control, nullptr);
      wchar_t windowClass[32] = {};
      ::GetClassNameW(control, windowClass, 32);
      EXPECT_EQ(std::wstring(windowClass), expected.windowClass);
      // Each control lies in its container's client area; the frames in the window's.
      const RECT place = PlaceIn(control, fixture.control(expected.container));
      const RECT& at100 = expected.at100;
      EXPECT_EQ(place.left, Scaled(at100.left, scale));
      EXPECT_EQ(place.top, Scaled(at100.top, scale));
      // The size is scaled by itself, not taken from two scaled edges: the button's 73 by 17
      // becomes 109 by 25 at 144 dpi.
      EXPECT_EQ(place.right - place.left, Scaled(at100.right - at100.left, scale));
      EXPECT_EQ(place.bottom - place.top, Scaled(at100.bottom - at100.top, scale));
    }
  }
}

TEST_F(Win32LayoutTest, ControlsAreOfTheirKind) {
  fixture.OpenSampleTable(false);
  for (const Control list : {Control::CutSceneList, Control::Actors}) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(fixture.control(list), GWL_STYLE));
    // Without LBS_NOTIFY a list doesn't tell its parent that the selection changed.
    EXPECT_NE(style & LBS_NOTIFY, 0u);
    // A sorted list orders its rows by their text, which would put "CutScene 10" before "CutScene
    // 2".
    EXPECT_EQ(style & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL), 0u) << "unsorted, one row";
    EXPECT_NE(style & WS_TABSTOP, 0u);
  }
  for (const Control frame : {Control::Frame1, Control::Frame2}) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(fixture.control(frame), GWL_STYLE));
    // A button's type is a number in the low bits, not a flag of its own, so it is masked out and
    // compared as a whole.
    EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_GROUPBOX));
  }
  const auto button =
      static_cast<DWORD>(::GetWindowLongPtrW(fixture.control(Control::SaveOrvane5), GWL_STYLE));
  // BS_PUSHBUTTON is 0, so only the masked comparison can show it; a default push button, type 1,
  // would fail here.
  EXPECT_EQ(button & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_NE(button & WS_TABSTOP, 0u);
  for (const Control label : {Control::NumItems, Control::NumFrames, Control::SoundTrack,
                              Control::NumMeshes, Control::FrameOffset}) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(fixture.control(label), GWL_STYLE));
    // SS_LEFT is 0 as well and can't be tested as a flag.
    EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
    EXPECT_NE(style & SS_NOPREFIX, 0u) << "an '&' shows as it is";
  }
}

TEST_F(Win32LayoutTest, ControlsStartWithTheirCaptions) {
  const std::vector<std::pair<Control, std::string>> captions = {
      {Control::Frame1, "CutScene Information"}, {Control::NumItems, "0 items"},
      {Control::NumFrames, "0 frames"},          {Control::SoundTrack, "SoundTrack 0"},
      {Control::SaveOrvane5, "Save As Orvane5"}, {Control::Frame2, "Frame2"},
      {Control::NumMeshes, "0 meshes"},          {Control::FrameOffset, "FrameOffset 0"},
  };
  fixture.OpenSampleTable(false);
  for (const auto& [control, caption] : captions) {
    EXPECT_EQ(WindowText(fixture.control(control)), caption) << LayoutOf(control).name;
  }
  // The list of actors starts without rows, although a table is open.
  EXPECT_TRUE(Rows(fixture.control(Control::Actors)).empty());
}

TEST_F(Win32LayoutTest, TheWindowDrawsInItsOwnFace) {
  ASSERT_TRUE(RegisterWindowFace()) << "the face in the program's resources did not register";
  fixture.OpenSampleTable(false);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    for (const ControlLayout& entry : kWindowLayout) {
      if (entry.kind == ControlKind::Window) continue;
      HWND control = fixture.control(entry.control);
      HDC dc = ::GetDC(control);
      HGDIOBJ before =
          ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
      wchar_t face[LF_FACESIZE] = {};
      ::GetTextFaceW(dc, LF_FACESIZE, face);
      TEXTMETRICW metrics{};
      ::GetTextMetricsW(dc, &metrics);
      ::SelectObject(dc, before);
      ::ReleaseDC(control, dc);
      EXPECT_EQ(std::wstring(face), L"DejaVu Sans Condensed") << entry.name;
      // The em of 8 pixels at 100 %, scaled; at 100 % itself 9, but for the button.
      const int em = scale == 96 && entry.kind != ControlKind::Button ? 9 : 8 * scale / 96;
      EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, em) << entry.name << " at " << scale;
    }
  }
}

// Every first caption and the longest captions that the selections write fit their labels.
TEST_F(Win32LayoutTest, LabelCaptionsFitAtEveryScale) {
  // The longest captions hold the lowest signed 16-bit and 32-bit values, whose minus sign makes
  // them one character longer than the highest ones. The missing space before a number and the
  // leading space in the last caption count towards the width, so they must stay as they are.
  const std::vector<std::pair<Control, std::vector<std::string>>> captions = {
      {Control::NumItems, {"0 items", "-32768 items"}},
      {Control::NumFrames, {"0 frames", "-32768 frames"}},
      {Control::SoundTrack, {"SoundTrack 0", "SoundTrack-2147483648"}},
      {Control::NumMeshes, {"0 meshes", "-32768"}},
      {Control::FrameOffset, {"FrameOffset 0", " FrameOffset-2147483648"}},
  };
  fixture.OpenSampleTable(false);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    for (const auto& [control, texts] : captions) {
      HWND label = fixture.control(control);
      const SIZE room = ClientSize(label);
      for (const std::string& text : texts) {
        const SIZE needs = TextNeeds(label, WideFromText(text));
        // An expectation, not an assertion, so that one run reports each caption that is too
        // large, with its sizes.
        EXPECT_TRUE(Fits(needs, room)) << Describe(text, needs, room, scale);
      }
    }
  }
}

// The button draws its caption inside its border and the margins it keeps for its text.
TEST_F(Win32LayoutTest, TheButtonCaptionFitsAtEveryScale) {
  fixture.OpenSampleTable(true);
  HWND button = fixture.control(Control::SaveOrvane5);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    RECT margins{};
    // Read again at each scale. If the button didn't answer, the margins would stay 0 and the room
    // would look larger than it is, so the test stops instead.
    ASSERT_TRUE(::SendMessageW(button, BCM_GETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&margins)));
    // MulDiv rounds to the nearest pixel, whereas Scaled rounds down. An edge of 2 pixels gives 2,
    // 3 and 4 at the three scales.
    const int edge = ::MulDiv(::GetSystemMetrics(SM_CXEDGE), scale, 96);
    const SIZE client = ClientSize(button);
    // The edge is taken off on both sides, and the same edge serves for the height. A client area
    // of 73 by 17 with an edge of 2 leaves 69 by 13 before the margins come off.
    const SIZE room{client.cx - 2 * edge - margins.left - margins.right,
                    client.cy - 2 * edge - margins.top - margins.bottom};
    const SIZE needs = TextNeeds(button, L"Save As Orvane5");
    EXPECT_TRUE(Fits(needs, room)) << Describe("Save As Orvane5", needs, room, scale);
  }
}

// A frame's caption sits in its top border, above the controls inside and within its width.
TEST_F(Win32LayoutTest, FrameCaptionsFitAtEveryScale) {
  fixture.OpenSampleTable(false);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    for (const Control frame : {Control::Frame1, Control::Frame2}) {
      HWND box = fixture.control(frame);
      // Read from the frame itself, so the text measured is the one it shows.
      const std::string caption = WindowText(box);
      // At 100 % the room comes to 385 by 16 for either frame, 401 less 8 on each side; at 200 %
      // it is 770 by 32.
      const SIZE needs = TextNeeds(box, WideFromText(caption));
      // The controls inside begin 8 pixels from its sides and 16 below its top, at 100 %.
      const SIZE room{ClientSize(box).cx - 2 * Scaled(8, scale), Scaled(16, scale)};
      EXPECT_TRUE(Fits(needs, room)) << Describe(caption, needs, room, scale);
    }
  }
}

TEST_F(Win32LayoutTest, RowsFitTheirListsAtEveryScale) {
  fixture.OpenSampleTable(false);
  HWND list = fixture.control(Control::CutSceneList);
  for (const int scale : kScales) {
    ScaleTo(fixture, scale);
    // The client width already leaves out a scroll bar where the list has one. The height is that
    // of a single row, since a row's text must fit its own line and not the whole list.
    const SIZE room{ClientSize(list).cx,
                    static_cast<LONG>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0))};
    // These texts are measured directly in the list's font, so the list needn't hold them.
    for (const std::string row : {"CutScene 44", "Empty"}) {
      const SIZE needs = TextNeeds(list, WideFromText(row));
      EXPECT_TRUE(Fits(needs, room)) << Describe(row, needs, room, scale);
    }
  }
}

// The first row of pixels of each line of text in a picture: where a run of rows that hold a
// pixel darker than the middle grey begins.
std::vector<int> LineTops(const Picture& picture) {
  std::vector<int> tops;
  bool inText = false;
  for (int y = 0; y < picture.height; ++y) {
    bool dark = false;
    for (int x = 0; x < picture.width && !dark; ++x) dark = picture.at(x, y) < 128;
    if (dark && !inText) tops.push_back(y);
    inText = dark;
  }
  return tops;
}

// At 100 % the rows read as a native dialog's do: their strokes reach black and each row is at
// least 11 pixels high, measured on the list as it paints itself. Every row of the sample table
// begins with a capital ("CutScene", "Empty"), so that the tops of its lines lie a row apart.
TEST_F(Win32LayoutTest, RowsAtOneHundredPercentAreBlackAndElevenPixelsHigh) {
  fixture.OpenSampleTable(false);
  ScaleTo(fixture, 96);
  for (const Control control : {Control::CutSceneList, Control::Actors}) {
    SCOPED_TRACE(LayoutOf(control).name);
    if (control == Control::Actors) SelectRow(fixture.control(Control::CutSceneList), 0);
    HWND list = fixture.control(control);
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // no row drawn selected
    // Nor the focus rectangle, which the list draws while it has the focus.
    ::SetFocus(
        fixture.control(control == Control::Actors ? Control::CutSceneList : Control::Actors));
    const Picture picture = PaintedPicture(list);
    ASSERT_GT(picture.width, 0);
    // Inside the scroll bar's column the arrows are drawn too; the rows' text lies left of it.
    const int textWidth = picture.width - ::GetSystemMetrics(SM_CXVSCROLL);
    int darkest = 255;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < textWidth; ++x) darkest = std::min(darkest, picture.at(x, y));
    }
    EXPECT_LE(darkest, 16) << "no stroke reaches black";

    Picture rowsOnly = picture;
    rowsOnly.width = textWidth;
    rowsOnly.luminance.clear();
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < textWidth; ++x) rowsOnly.luminance.push_back(picture.at(x, y));
    }
    const std::vector<int> tops = LineTops(rowsOnly);
    const std::size_t rows = Rows(list).size();
    ASSERT_GE(tops.size(), std::min<std::size_t>(rows, 3)) << "too few lines of text";
    for (std::size_t line = 1; line < tops.size(); ++line) {
      EXPECT_GE(tops[line] - tops[line - 1], 11) << "line " << line;
    }
  }
}

}  // namespace
}  // namespace quindle::testing
