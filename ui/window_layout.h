#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Where everything sits in the main window. Positions and sizes are kept in twips, the unit in
// which the window was first drawn (15 twips to a logical pixel), each relative to the top
// left of its container: the window's client area or the frame around it.
namespace quindle::layout {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

constexpr QRect Place(int leftTwips, int topTwips, int widthTwips, int heightTwips) {
  return QRect(Pixels(leftTwips), Pixels(topTwips), Pixels(widthTwips), Pixels(heightTwips));
}

inline constexpr QSize kClientArea{Pixels(6075), Pixels(6300)};

// In the window.
inline constexpr QRect kFrame1 = Place(0, 0, 6015, 3255);
inline constexpr QRect kFrame2 = Place(0, 3360, 6015, 2895);

// In Frame1.
inline constexpr QRect kCutSceneList = Place(120, 240, 2175, 2790);
inline constexpr QRect kNumItems = Place(2400, 240, 2175, 255);
inline constexpr QRect kNumFrames = Place(2400, 720, 2295, 255);
inline constexpr QRect kSoundTrack = Place(2400, 1200, 2415, 255);
inline constexpr QRect kSaveOrvane5 = Place(4680, 240, 1095, 255);

// In Frame2.
inline constexpr QRect kActors = Place(120, 240, 2175, 2595);
inline constexpr QRect kNumMeshes = Place(2400, 360, 1695, 375);
inline constexpr QRect kFrameOffset = Place(2400, 720, 1935, 255);

// A condensed face (DejaVu Sans Condensed, built into the program), so that "Save As Orvane5"
// fits whole into its 73 x 17 button; sized in logical pixels like the layout, so that it
// scales with it. A TrueType face opens several times faster than the Type 1 narrow faces.
inline constexpr const char* kFontFamily = "DejaVu Sans Condensed";
inline constexpr int kFontPixelSize = 9;

// The window's font. The first call registers the built-in face with Qt, so that the font
// resolves to it also where no such face is installed.
QFont WindowFont();

}  // namespace quindle::layout
