#pragma once

#include <QFont>

// The window's face: DejaVu Sans Condensed, built into the program, so that "Save As Orvane5"
// fits whole into its 73 x 17 button; sized in logical pixels like the layout, so that it scales
// with it. A TrueType face opens several times faster than the Type 1 narrow faces.
namespace quindle {

inline constexpr const char* kFontFamily = "DejaVu Sans Condensed";
inline constexpr int kFontPixelSize = 9;

// The window's font. The first call registers the built-in face with Qt, so that the font
// resolves to it also where no such face is installed.
QFont WindowFont();

}  // namespace quindle
