// The window's table of controls, as every front end reads it.

#include "viewer/layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quindle {
namespace {

// Positions are relative to the container, not to the window: Frame2 starts at 224 in the window,
// and Actors at 16 inside Frame2. The window is listed as its own container.
TEST(WindowLayout, EveryControlSitsInItsContainerAtItsPixels) {
  struct Case {
    Control control;
    const char* name;
    Control container;
    ControlKind kind;
    int left, top, width, height;  // pixels at 100 %
  };
  const Case cases[] = {
      {Control::Quindle_Frm, "Quindle_Frm", Control::Quindle_Frm, ControlKind::Window, 0, 0, 405,
       420},
      {Control::Frame1, "Frame1", Control::Quindle_Frm, ControlKind::Frame, 0, 0, 401, 217},
      {Control::CutSceneList, "CutSceneList", Control::Frame1, ControlKind::List, 8, 16, 145, 186},
      {Control::NumItems, "NumItems", Control::Frame1, ControlKind::Label, 160, 16, 145, 17},
      {Control::NumFrames, "NumFrames", Control::Frame1, ControlKind::Label, 160, 48, 153, 17},
      {Control::SoundTrack, "SoundTrack", Control::Frame1, ControlKind::Label, 160, 80, 161, 17},
      {Control::SaveOrvane5, "SaveOrvane5", Control::Frame1, ControlKind::Button, 312, 16, 73, 17},
      {Control::Frame2, "Frame2", Control::Quindle_Frm, ControlKind::Frame, 0, 224, 401, 193},
      {Control::Actors, "Actors", Control::Frame2, ControlKind::List, 8, 16, 145, 173},
      {Control::NumMeshes, "NumMeshes", Control::Frame2, ControlKind::Label, 160, 24, 113, 25},
      {Control::FrameOffset, "FrameOffset", Control::Frame2, ControlKind::Label, 160, 48, 129, 17},
  };
  // A set, so a control listed twice counts once and cannot hide one that is left out.
  std::set<Control> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup goes by control, and the first check below makes sure that the entry found really
    // belongs to it.
    const ControlLayout& entry = LayoutOf(c.control);
    EXPECT_EQ(entry.control, c.control);
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.container, c.container);
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(Pixels(entry.place.left), c.left);
    EXPECT_EQ(Pixels(entry.place.top), c.top);
    EXPECT_EQ(Pixels(entry.place.width), c.width);
    EXPECT_EQ(Pixels(entry.place.height), c.height);
    seen.insert(c.control);
  }
  // Equal sizes mean that the layout has no entry beyond those checked above. A control added to
  // the layout fails here until it gets a case.
  EXPECT_EQ(seen.size(), kWindowLayout.size());
}

// Twips are 1/1440 inch: 15 to a pixel at 96 dots per inch.
TEST(WindowLayout, TwipsScaleWithTheScreensDotsPerInch) {
  // The product is divided by 1440 and the fraction dropped, not rounded: 6075 twips at 144 dots
  // per inch are 607.5 and give 607, and 14 twips at 96 are 0.93 and give 0.
  const struct {
    int twips;
    int dotsPerInch;
    int pixels;
  } cases[] = {{6075, 96, 405}, {6075, 144, 607}, {6075, 192, 810}, {255, 144, 25},
               {255, 192, 34},  {1095, 120, 91},  {15, 96, 1},      {14, 96, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PixelsAt(c.twips, c.dotsPerInch), c.pixels) << c.twips << " at " << c.dotsPerInch;
  }
}

// Each control lies wholly inside its container's client area. (Controls may touch: NumMeshes
// reaches one pixel into FrameOffset, as the window was drawn.)
TEST(WindowLayout, ControlsFitTheirContainers) {
  // All sums here stay in twips, so the rounding to pixels cannot hide a control that reaches
  // slightly too far.
  const TwipRect window = LayoutOf(Control::Quindle_Frm).place;
  for (const ControlLayout& entry : kWindowLayout) {
    // The window is its own container and would be measured against itself.
    if (entry.kind == ControlKind::Window) continue;
    SCOPED_TRACE(std::string(entry.name));
    // A container's own position plays no part, as its children count from its corner; only its
    // width and height are compared. In pixels, SaveOrvane5 ends at 312 + 73 = 385 within the 401
    // of Frame1.
    const TwipRect container = entry.container == Control::Quindle_Frm
                                   ? TwipRect{0, 0, window.width, window.height}
                                   : LayoutOf(entry.container).place;
    // Left and top need their own check: a negative start would make the sums below smaller and
    // let them pass.
    EXPECT_GE(entry.place.left, 0);
    EXPECT_GE(entry.place.top, 0);
    EXPECT_LE(entry.place.left + entry.place.width, container.width);
    EXPECT_LE(entry.place.top + entry.place.height, container.height);
    // Frames sit in the window; every other control in a frame.
    EXPECT_EQ(LayoutOf(entry.container).kind,
              entry.kind == ControlKind::Frame ? ControlKind::Window : ControlKind::Frame);
  }
}

// These are the texts before any table is loaded, so the counts read 0 and the two lists have an
// empty caption.
TEST(WindowLayout, FirstCaptionsAndStates) {
  const struct {
    Control control;
    const char* caption;
  } cases[] = {
      {Control::Quindle_Frm, "Cutseq editor"},
      {Control::Frame1, "CutScene Information"},
      {Control::CutSceneList, ""},
      {Control::NumItems, "0 items"},
      {Control::NumFrames, "0 frames"},
      {Control::SoundTrack, "SoundTrack 0"},
      {Control::SaveOrvane5, "Save As Orvane5"},
      {Control::Frame2, "Frame2"},
      {Control::Actors, ""},
      {Control::NumMeshes, "0 meshes"},
      {Control::FrameOffset, "FrameOffset 0"},
  };
  for (const auto& c : cases) {
    const ControlLayout& entry = LayoutOf(c.control);
    EXPECT_EQ(entry.caption, c.caption) << entry.name;
    // Only the button starts hidden, and disabled.
    const bool button = c.control == Control::SaveOrvane5;
    // Both flags are compared with the same condition, so the test fails for a button that starts
    // visible as well as for any other listed control that starts hidden.
    EXPECT_EQ(entry.startsShown, !button) << entry.name;
    EXPECT_EQ(entry.startsEnabled, !button) << entry.name;
  }
}

// The indexes follow neither the order of the layout nor the places on screen: NumFrames comes
// before NumItems, and SoundTrack, though it sits in Frame1, comes after all of Frame2.
TEST(WindowLayout, TabIndexesAndTheFocusOrder) {
  const struct {
    Control control;
    int tabIndex;
  } cases[] = {{Control::Frame1, 0},     {Control::CutSceneList, 1}, {Control::NumFrames, 2},
               {Control::NumItems, 3},   {Control::Frame2, 4},       {Control::Actors, 5},
               {Control::NumMeshes, 6},  {Control::FrameOffset, 7},  {Control::SoundTrack, 8},
               {Control::SaveOrvane5, 9}};
  // The window has no case here, since only the controls inside it are given an index to check.
  for (const auto& c : cases) EXPECT_EQ(LayoutOf(c.control).tabIndex, c.tabIndex);
  // Of the controls that take the focus: the cut-scenes, the actors, the button.
  EXPECT_EQ(FocusOrder(),
            (std::vector<Control>{Control::CutSceneList, Control::Actors, Control::SaveOrvane5}));
}

}  // namespace
}  // namespace quindle
