#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/layout.h"

namespace quindle {

// What the window's logic (Quindle_Frm) asks of a front end, and all that it asks. A front end
// draws the controls of kWindowLayout in its own toolkit and forwards its events to the logic's
// handlers: the window's closing to Form_Unload, a press of SaveOrvane5 to SaveOrvane5_Click, and
// what the user does in a list. The selection is the logic's, and the front end keeps none of its
// own: each row that the user selects goes to CutSceneList_Click or Actors_Click (a selection
// that the program emptied with none); the user's attempt to take a selection away goes to
// CutSceneList_Deselect or Actors_Deselect, after which the logic shows the row that stays
// selected (SelectRow); and each movement key (ListKey) goes first to CutSceneList_KeyDown or
// Actors_KeyDown, and where they name a row, the list selects that row as the user's choice
// instead of moving by itself.
//
// Texts are single-byte texts (Windows-1252), which the front end turns into its toolkit's
// characters; paths are paths of the system, so that any file name the user picks works.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Replaces all rows of a list (CutSceneList or Actors) by rows, in this order, with no row
  // selected. Setting rows is no selection by the user: it forwards no event.
  virtual void SetRows(Control list, const std::vector<std::string>& rows) = 0;

  // Selects row row of a list (CutSceneList or Actors) as the logic holds it selected, and brings
  // it into view. Forwards no event.
  virtual void SelectRow(Control list, int row) = 0;

  // Sets the caption of a label.
  virtual void SetCaption(Control control, std::string_view caption) = 0;

  // Enables the button, then shows it.
  virtual void EnableAndShow(Control button) = 0;

  // Shows the open-file dialog modally and returns when the user has closed it. filter is a list
  // of description and pattern pairs separated by '|' (ParseFilterList), the first of them
  // chosen; initialName, where not empty, is the name the dialog starts with. Gives the chosen
  // path, or nothing when the user cancelled. A typed name is taken as typed, with no extension
  // added, also where no such file exists.
  virtual std::optional<std::filesystem::path> AskForFile(
      std::string_view filter, const std::filesystem::path& initialName) = 0;

  // Shows a modal message box with text, title, one OK button and no icon; returns when the user
  // has pressed OK.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;

  // Shows the window, with the keyboard focus on the first control of FocusOrder().
  virtual void ShowWindow() = 0;
};

// One choice of an open dialog's filter list.
struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;  // file names or wildcards, matched in any letter case
};

// The choices of a filter list: "Tables|cutseq.bin;*.tbl|..." gives "Tables" with the patterns
// "cutseq.bin" and "*.tbl". A description without a pattern after it is dropped.
std::vector<FilterEntry> ParseFilterList(std::string_view filter);

}  // namespace quindle
