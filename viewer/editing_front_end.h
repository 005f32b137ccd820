#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/edit_commands.h"
#include "viewer/layout.h"

// What the window's logic asks of a front end that lets the user edit, besides FrontEnd: forms,
// questions, the save dialog, rows kept in view, and the state of the editing commands. A front
// end without it shows the table as before, and never forwards an editing command. Texts are
// single-byte texts (Windows-1252), as in FrontEnd.
namespace quindle {

// One field of a form.
struct FormField {
  std::string name;     // "FrameCount": what front ends and tests call the field's control
  std::string caption;  // "&Frame count", '&' before its access key
  std::string text;     // the value as the field starts
  // The texts to choose from, searchable by typing, for a field that names an object; empty for
  // a number. Any other text may be typed as well, and is checked as any text is.
  std::vector<std::string> choices;
};

// Fields that the user changes, then accepts or cancels.
struct EditForm {
  std::string title;  // "Cut-scene 3"
  std::vector<FormField> fields;
  // Why text cannot stand in field number index, in one line; nothing where it can.
  std::function<std::optional<std::string>(std::size_t index, std::string_view text)> check;
};

enum class SharingAnswer {
  Together,  // change the bytes for every part that reads them
  OwnCopy,   // give the edited cut-scene a copy of its own
  Cancel,    // make no change
};

enum class CloseAnswer { Save, Discard, GoBack };

class EditingFrontEnd {
 public:
  virtual ~EditingFrontEnd() = default;

  // Shows form modally and returns when the user has closed it. Every field is checked with
  // form.check as the user types, and its reason shown at the field; the form is accepted only
  // while no field is refused. Gives the accepted texts, one for each field in order, or nothing
  // where the user cancelled.
  virtual std::optional<std::vector<std::string>> ShowForm(const EditForm& form) = 0;

  // Asks, in a modal box titled title, how an edit of bytes that other parts read is made.
  virtual SharingAnswer AskHowToShare(std::string_view question, std::string_view title) = 0;

  // Asks, in a modal box titled title, whether to save the changes before the window closes.
  virtual CloseAnswer AskToSaveChanges(std::string_view question, std::string_view title) = 0;

  // Asks, in a modal box titled title, whether to replace a file that changed on disk since it
  // was opened (or last saved); true: replace it.
  virtual bool AskToReplace(std::string_view question, std::string_view title) = 0;

  // Shows the save dialog modally: filter and initialName as for FrontEnd::AskForFile. Gives the
  // chosen path, or nothing when the user cancelled; a typed name is taken as typed.
  virtual std::optional<std::filesystem::path> AskForSaveFile(
      std::string_view filter, const std::filesystem::path& initialName) = 0;

  // Replaces the rows of a list as FrontEnd::SetRows does, but keeps the list scrolled where it
  // was, and selects row selected (none: no row) and brings it into view. Forwards no event.
  virtual void ShowRows(Control list, const std::vector<std::string>& rows,
                        std::optional<int> selected) = 0;

  // Enables or disables a command of the editing menus and keys.
  virtual void EnableCommand(EditCommand command, bool enabled) = 0;
};

}  // namespace quindle
