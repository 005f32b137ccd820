#pragma once

// The numbers of the viewer's own resources, shared by its resource scripts and its code. The
// icon is resource 1, the one that Windows shows for the program's file.
#define QUINDLE_ICON_RESOURCE 1
// The window's face, a TrueType file, as raw data.
#define QUINDLE_FONT_RESOURCE 101
