#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "viewer/editing_front_end.h"

class QDialogButtonBox;
class QLabel;
class QWidget;

namespace quindle {

// A form of the window's editing as a modal dialog: each field a line to type in (or, for an
// object, a line with its choices, searchable by typing any part of a name), its caption before
// it, and under it the one-line reason why what it holds is refused, empty while it is taken.
// OK takes the form only while no field is refused; Enter presses it, Escape cancels. Every
// control has an accessible name: its caption, and for a reason the caption and "reason".
class EditFormDialog final : public QDialog {
  Q_OBJECT

 public:
  EditFormDialog(const EditForm& form, QWidget* parent);

  // Shows the dialog modally: the texts accepted, or nothing where the user cancelled.
  std::optional<std::vector<std::string>> Run();

  // The line of field index, and its reason.
  QWidget* editor(std::size_t index) const { return editors_.at(index); }
  QLabel* reason(std::size_t index) const { return reasons_.at(index); }

 private:
  QString TextOf(std::size_t index) const;
  void Check();

  const EditForm& form_;
  std::vector<QWidget*> editors_;
  std::vector<QLabel*> reasons_;
  QDialogButtonBox* buttons_;
};

}  // namespace quindle
