#pragma once

#include "win32/handles.h"

// The window's face: DejaVu Sans Condensed, as in the Qt window, built into the program as a
// resource and registered for this process alone, so that it is the same face on every Windows
// and under Wine, whatever fonts they have. A condensed face, so that "Save As Orvane5" fits its
// 73 x 17 button. Its em is 8 pixels at 100 %, one less than the Qt window's: the system sets
// the caption 70 pixels wide at 9, which runs into the button's border, and 61 at 8.
namespace quindle {

inline constexpr const wchar_t* kWindowFontFace = L"DejaVu Sans Condensed";
inline constexpr int kWindowFontPixels = 8;

// Registers the face that the program's resources hold with this process, once; later calls do
// nothing. False where the resource is missing or the system refused it: the font then resolves
// to the closest face that the system has.
bool RegisterWindowFace();

// The window's font at dotsPerInch (96 at 100 %): an em of kWindowFontPixels scaled and rounded
// down. The caller owns it (DeleteObject).
FontHandle CreateWindowFont(int dotsPerInch);

}  // namespace quindle
