#pragma once

// The numbers of the viewer's own resources, shared by its resource scripts and its code. The
// icon is resource 1, where the program's resources (cmake/windows_resources.cmake) put it and
// Windows looks for the icon of the program's file.
#define QUINDLE_ICON_RESOURCE 1
// The window's face, a TrueType file, as raw data.
#define QUINDLE_FONT_RESOURCE 101
