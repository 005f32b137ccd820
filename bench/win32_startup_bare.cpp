// The baseline of win32_startup_bench: the least that a program must do to show the open dialog
// that quindle.exe shows at its start when it is given no file.
//
// It carries quindle.exe's manifest (per-monitor DPI awareness and the common controls of
// version 6), so that the dialog is drawn by the same controls at the same scale, and shows it
// through the window's own SystemFileDialog with the viewer's filter and no initial name, so that
// the call, its flags and its filter are those of quindle.exe. Like quindle.exe's, the dialog has
// no owner: the viewer's window is made before the dialog but not shown until a table is open.
// What quindle.exe does beyond this before its dialog shows is its own start-up, which the
// benchmark measures: the common controls' classes, its hidden window with its controls, its
// font, its settings in the registry and its object-ID file. None of them is needed to show the
// dialog, so the baseline does none of them.
//
// Ends with status 0 once the dialog is cancelled, and 1 where the dialog failed.

#include "viewer/texts.h"
#include "win32/dialogs.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common dialogs' failure codes; after <windows.h>, which they need.
#include <commdlg.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  quindle::SystemFileDialog dialog;
  // Cancelled or answered, the dialog was shown; where it failed, it leaves the failure's code.
  static_cast<void>(dialog.ShowOpen(quindle::texts::kTableFilter, {}, nullptr));
  return ::CommDlgExtendedError() == 0 ? 0 : 1;
}
