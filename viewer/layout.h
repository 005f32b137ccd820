#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "viewer/texts.h"

// The window as one table of controls, which each front end turns into its own pixels. Places
// are kept in twips, the unit the window was first drawn in: 1440 to an inch, so 15 to a pixel
// at 96 dots per inch (100 %). The window has a fixed size (no resizing, no minimize or maximize
// button, a close button) and is placed where the window system puts new windows.
namespace quindle {

// The window and its controls, named as the window's design names them.
enum class Control {
  Quindle_Frm,  // the window itself
  Frame1,
  CutSceneList,
  NumFrames,
  NumItems,
  Frame2,
  Actors,
  NumMeshes,
  FrameOffset,
  SoundTrack,
  SaveOrvane5,
};

enum class ControlKind {
  Window,  // a fixed-size window with a title bar and a close button
  Frame,   // a group box: an etched border with its caption in the top line
  List,    // a list box: one selected row at most, rows in the order added, never sorted
  Label,   // a static text, left-aligned at the top
  Button,  // a push button
};

// A place in twips: left and top relative to the container's client area, then the size.
struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kBaseDotsPerInch = 96;  // 100 %: 15 twips to a pixel

// The pixels that a length in twips covers at dotsPerInch (96 at 100 %, 144 at 150 %, 192 at
// 200 %), rounded down.
constexpr int PixelsAt(int twips, int dotsPerInch) { return twips * dotsPerInch / kTwipsPerInch; }
constexpr int Pixels(int twips) { return PixelsAt(twips, kBaseDotsPerInch); }

struct ControlLayout {
  Control control;
  std::string_view name;  // "CutSceneList": what front ends and tests call the control
  Control container;      // the window, for the window itself and its two frames
  ControlKind kind;
  std::string_view caption;  // the first caption; the window's title; empty for the lists
  // The place in the container; for the window, the size of its client area.
  TwipRect place;
  int tabIndex;        // the window's design's order of its controls; -1 for the window
  bool takesFocus;     // the two lists and the button
  bool startsShown;    // the button starts hidden,
  bool startsEnabled;  // and disabled
};

// The window first, then its controls in the order of their tab indexes, which is also the order
// of the enumeration.
inline constexpr std::array<ControlLayout, 11> kWindowLayout{{
    {Control::Quindle_Frm,
     "Quindle_Frm",
     Control::Quindle_Frm,
     ControlKind::Window,
     texts::kWindowCaption,
     {0, 0, 6075, 6300},
     -1,
     false,
     true,
     true},
    {Control::Frame1,
     "Frame1",
     Control::Quindle_Frm,
     ControlKind::Frame,
     texts::kFrame1Caption,
     {0, 0, 6015, 3255},
     0,
     false,
     true,
     true},
    {Control::CutSceneList,
     "CutSceneList",
     Control::Frame1,
     ControlKind::List,
     "",
     {120, 240, 2175, 2790},
     1,
     true,
     true,
     true},
    {Control::NumFrames,
     "NumFrames",
     Control::Frame1,
     ControlKind::Label,
     texts::kInitialNumFrames,
     {2400, 720, 2295, 255},
     2,
     false,
     true,
     true},
    {Control::NumItems,
     "NumItems",
     Control::Frame1,
     ControlKind::Label,
     texts::kInitialNumItems,
     {2400, 240, 2175, 255},
     3,
     false,
     true,
     true},
    {Control::Frame2,
     "Frame2",
     Control::Quindle_Frm,
     ControlKind::Frame,
     texts::kFrame2Caption,
     {0, 3360, 6015, 2895},
     4,
     false,
     true,
     true},
    {Control::Actors,
     "Actors",
     Control::Frame2,
     ControlKind::List,
     "",
     {120, 240, 2175, 2595},
     5,
     true,
     true,
     true},
    {Control::NumMeshes,
     "NumMeshes",
     Control::Frame2,
     ControlKind::Label,
     texts::kInitialNumMeshes,
     {2400, 360, 1695, 375},
     6,
     false,
     true,
     true},
    {Control::FrameOffset,
     "FrameOffset",
     Control::Frame2,
     ControlKind::Label,
     texts::kInitialFrameOffset,
     {2400, 720, 1935, 255},
     7,
     false,
     true,
     true},
    {Control::SoundTrack,
     "SoundTrack",
     Control::Frame1,
     ControlKind::Label,
     texts::kInitialSoundTrack,
     {2400, 1200, 2415, 255},
     8,
     false,
     true,
     true},
    {Control::SaveOrvane5,
     "SaveOrvane5",
     Control::Frame1,
     ControlKind::Button,
     texts::kSaveOrvane5Caption,
     {4680, 240, 1095, 255},
     9,
     true,
     false,
     false},
}};

// The entry of control in kWindowLayout.
const ControlLayout& LayoutOf(Control control);

// The controls that take the keyboard focus, in the order in which Tab moves through them; the
// first has the focus when the window shows.
std::vector<Control> FocusOrder();

}  // namespace quindle
