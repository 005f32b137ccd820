#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/edit_commands.h"
#include "viewer/layout.h"
#include "win32/handles.h"

// The editing commands of kEditCommands as the window's menus and keys show them: each command's
// identifier in WM_COMMAND, its menu item's text with its key, and its keys as accelerator
// tables, one for the keys that work anywhere in the window and one for each list's own.
namespace quindle {

// A key of kEditCommands ("Ctrl+Shift+Z") as the system names it: a virtual key and the
// modifiers held with it.
struct CommandKey {
  std::uint16_t virtualKey = 0;
  bool control = false;
  bool shift = false;
  bool alt = false;

  bool operator==(const CommandKey&) const = default;
};

// The key that text names, or nothing for a text that names no key this window knows.
std::optional<CommandKey> ParseCommandKey(std::string_view text);

// The identifier of a command in WM_COMMAND, and the command of an identifier.
int CommandId(EditCommand command);
std::optional<EditCommand> CommandOfId(int id);

// A command's menu item: its caption, a tab, and its first key ("&Undo\tCtrl+Z").
std::wstring MenuItemText(const EditCommandEntry& entry);

// Whether a command is offered in list's context menu.
bool OfferedIn(const EditCommandEntry& entry, Control list);

// The accelerator tables of the commands' keys, made once and destroyed with the object.
class CommandKeys {
 public:
  CommandKeys();
  ~CommandKeys();
  CommandKeys(const CommandKeys&) = delete;
  CommandKeys& operator=(const CommandKeys&) = delete;

  // Turns a key message for the control keysFor (Control::Quindle_Frm for any other window)
  // into its command's WM_COMMAND to window, with the keys of that control first and then the
  // keys that work anywhere; true where the message was a command's key.
  bool Translate(WindowHandle window, Control keysFor, WindowMessage& message) const;

 private:
  // The table of the keys that work in a control: the window's, CutSceneList's and Actors'.
  std::array<AcceleratorHandle, 3> tables_{};
};

}  // namespace quindle
