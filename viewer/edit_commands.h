#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "viewer/layout.h"

// The commands of the window's editing: each one's caption, its keys and where it is offered,
// as one table that every front end turns into its own menus and shortcuts. The window without
// them is the window before any edit: the commands add nothing to what it shows.
namespace quindle {

enum class EditCommand {
  EditCutScene,   // the selected cut-scene's frame count, sound track and values
  EditActor,      // the selected actor's object, mesh count and frame offset
  AddActor,       // after the selected actor, or at the end of the list; an Empty cut-scene's first
  RemoveActor,    // the selected actor; the last one gone, the cut-scene is Empty
  MoveActorUp,    // the selected actor before the one above it
  MoveActorDown,  // and after the one below it
  Undo,
  Redo,
  Save,    // the file that was opened, or last saved as
  SaveAs,  // a table or a package, by the name's ending as cutseq takes it
};

struct EditCommandEntry {
  EditCommand command;
  std::string_view name;     // "Undo": what front ends and tests call the command
  std::string_view caption;  // "&Undo": the menu item's text, '&' before its access key
  // Keys in the portable form "Ctrl+Shift+Z" (modifiers, then the key); empty where unused.
  std::array<std::string_view, 2> keys;
  // Where the keys work: anywhere in the window (Quindle_Frm), or while a list has the focus.
  Control keysWorkIn;
  bool inCutSceneMenu;  // offered in the context menu of CutSceneList
  bool inActorMenu;     // and of Actors
  bool startsGroup;     // a separator comes before it in a menu, where an item came before
};

inline constexpr std::array<EditCommandEntry, 10> kEditCommands{{
    {EditCommand::EditCutScene,
     "EditCutScene",
     "&Edit Cut-Scene...",
     {"F2", ""},
     Control::CutSceneList,
     true,
     false,
     false},
    {EditCommand::EditActor,
     "EditActor",
     "&Edit Actor...",
     {"F2", ""},
     Control::Actors,
     false,
     true,
     false},
    {EditCommand::AddActor,
     "AddActor",
     "&Add Actor",
     {"Ins", ""},
     Control::Quindle_Frm,
     true,
     true,
     false},
    {EditCommand::RemoveActor,
     "RemoveActor",
     "Re&move Actor",
     {"Del", ""},
     Control::Actors,
     false,
     true,
     false},
    {EditCommand::MoveActorUp,
     "MoveActorUp",
     "Move Actor U&p",
     {"Alt+Up", ""},
     Control::Actors,
     false,
     true,
     false},
    {EditCommand::MoveActorDown,
     "MoveActorDown",
     "Move Actor Do&wn",
     {"Alt+Down", ""},
     Control::Actors,
     false,
     true,
     false},
    {EditCommand::Undo, "Undo", "&Undo", {"Ctrl+Z", ""}, Control::Quindle_Frm, true, true, true},
    {EditCommand::Redo,
     "Redo",
     "&Redo",
     {"Ctrl+Shift+Z", "Ctrl+Y"},
     Control::Quindle_Frm,
     true,
     true,
     false},
    {EditCommand::Save, "Save", "&Save", {"Ctrl+S", ""}, Control::Quindle_Frm, true, true, true},
    {EditCommand::SaveAs,
     "SaveAs",
     "Sa&ve As...",
     {"Ctrl+Shift+S", ""},
     Control::Quindle_Frm,
     true,
     true,
     false},
}};

// The entry of command in kEditCommands.
const EditCommandEntry& EntryOf(EditCommand command);

// What a double click on a row of list does: edit the cut-scene or the actor.
std::optional<EditCommand> DoubleClickCommand(Control list);

}  // namespace quindle
