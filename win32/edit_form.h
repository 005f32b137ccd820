#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "viewer/editing_front_end.h"
#include "win32/handles.h"

// The window's edit forms as the system's own dialog: for each field a label (its caption, with
// its access key), the field (an edit box, or a combo box for a field with choices) and a line
// under it that shows why the field is refused, then OK and Cancel. Tab moves through the fields
// and the buttons in that order, Enter presses OK and Escape Cancel; OK is disabled while a field
// is refused. The label comes before its field, which is how screen readers name the field.
//
// A field with choices offers, while one types, those that ObjectChoicesMatching finds for the
// typed text, in a list that drops down under it; Down and Up choose among them.
namespace quindle {

// The identifiers of the form's controls, for tests that read and drive them: field index's
// label, field and reason line. OK and Cancel are IDOK and IDCANCEL.
int FormLabelId(std::size_t index);
int FormFieldId(std::size_t index);
int FormReasonId(std::size_t index);

// Shows form modally over owner (none: on its own), laid out and drawn at dotsPerInch in the
// window's font, and returns when the user has closed it: the accepted texts, one for each field
// in order, or nothing where the user cancelled.
std::optional<std::vector<std::string>> RunEditForm(const EditForm& form, WindowHandle owner,
                                                    int dotsPerInch);

}  // namespace quindle
