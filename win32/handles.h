#pragma once

// The platform's handle types, declared as <windows.h> declares them, so that this front end's
// headers can name them. <windows.h> itself stays out of headers: its macros take names that the
// settings' headers use (ERROR_SUCCESS, HKEY_LOCAL_MACHINE), so each source includes it last.
struct HWND__;
struct HFONT__;
struct HINSTANCE__;
struct HACCEL__;
struct tagMSG;

namespace quindle {

using WindowHandle = HWND__*;
using FontHandle = HFONT__*;
using InstanceHandle = HINSTANCE__*;
using AcceleratorHandle = HACCEL__*;
using WindowMessage = tagMSG;

}  // namespace quindle
