#pragma once

#include "win32/handles.h"

// The window's face: DejaVu Sans Condensed, as in the Qt window, built into the program as a
// resource and registered for this process alone, so that it is the same face on every Windows
// and under Wine, whatever fonts they have. A condensed face, so that "Save As Orvane5" fits its
// 73 x 17 button.
//
// At 100 % its em is 9 pixels and it is drawn in solid black along the face's own hints, as a
// native dialog's text is: smoothed at so few pixels, no stroke reaches black (the darkest pixel
// of a row is about 77 of 255) and the text reads faint. The button's caption keeps an em of 8
// there: the system sets "Save As Orvane5" 70 pixels wide at 9, into the border of its button,
// and 61 at 8. At other scales the em is 8 pixels scaled (12 at 150 %, 16 at 200 %) and
// smoothed with ClearType, where the strokes are wide enough to be crisp.
namespace quindle {

inline constexpr const wchar_t* kWindowFontFace = L"DejaVu Sans Condensed";

// What a font is for: every caption and row, or the button's caption.
enum class FontRole { Text, Button };

// Registers the face that the program's resources hold with this process, once; later calls do
// nothing. False where the resource is missing or the system refused it: the font then resolves
// to the closest face that the system has.
bool RegisterWindowFace();

// The height of a list's row at dotsPerInch: 11 pixels at 100 %, scaled and rounded down, as a
// native dialog's lists have, for the font's line is shorter.
int ListRowPixels(int dotsPerInch);

// The window's font at dotsPerInch (96 at 100 %) for role, of the em above. The caller owns it
// (DeleteObject).
FontHandle CreateWindowFont(int dotsPerInch, FontRole role);

}  // namespace quindle
