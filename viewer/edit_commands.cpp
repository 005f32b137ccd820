/*
 * Finds a command's entry by using its enumeration value as the index into kEditCommands, which
 * the compile-time check keeps in step.
 */
#include "viewer/edit_commands.h"

namespace quindle {
namespace {

constexpr bool CommandsListedInOrder() {
  for (std::size_t i = 0; i < kEditCommands.size(); ++i) {
    if (static_cast<std::size_t>(kEditCommands[i].command) != i) return false;
  }
  return true;
}
static_assert(CommandsListedInOrder(), "kEditCommands lists the commands in enumeration order");

}  // namespace

const EditCommandEntry& EntryOf(EditCommand command) {
  return kEditCommands[static_cast<std::size_t>(command)];
}

// Controls other than the two lists have no double-click command and give none.
std::optional<EditCommand> DoubleClickCommand(Control list) {
  if (list == Control::CutSceneList) return EditCommand::EditCutScene;
  if (list == Control::Actors) return EditCommand::EditActor;
  return std::nullopt;
}

}  // namespace quindle
