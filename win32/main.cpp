// The viewer on Windows: starts the window on the settings in the system's registry and runs
// until it is closed.

#include <string>

#include "common/io.h"
#include "common/text.h"
#include "settings/windows_registry.h"
#include "viewer/quindle_frm.h"
#include "viewer/texts.h"
#include "win32/dialogs.h"
#include "win32/win32_window.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common controls; after <windows.h>, which they need.
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  quindle::WindowsRegistry registry;
  quindle::SystemFileDialog fileDialog;
  quindle::SystemMessageBoxes messages;
  quindle::Win32Window window(fileDialog, messages);
  if (window.handle() == nullptr) {
    const auto reason = quindle::SystemErrorText(static_cast<int>(::GetLastError()));
    messages.Show(
        std::string(quindle::texts::kWindowFailed) + "\n\n" + quindle::TextFromUtf8Escaping(reason),
        quindle::texts::kProgramTitle, nullptr);
    return 1;
  }
  quindle::Quindle_Frm logic(registry, window, quindle::ExecutableDirectory());
  window.SendEventsTo(logic);

  const quindle::LoadOutcome outcome = logic.Form_Load();
  if (outcome != quindle::LoadOutcome::Shown) return quindle::ExitStatusOf(outcome);
  return window.RunMessageLoop();
}
