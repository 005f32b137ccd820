/*
 * Builds a modal dialog from an EditForm, with a caption, an editor and a reason label for each
 * field. A change of an editor's text runs Check, which hands each field's text to form_.check,
 * shows the refusals and enables OK only when there are none. Run shows the dialog, then reads the
 * texts and checks them once more before returning them in field order. editors_ and reasons_ are
 * filled together, so an index means the same field in both and in the form. Only a reference to
 * the form is kept, so the form must outlive the dialog.
 */
#include "qt/edit_form_dialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStringListModel>

#include "qt/dialogs.h"
#include "viewer/edit_forms.h"

namespace quindle {
namespace {

// A caption without its access key's mark, as a screen reader says it.
QString Spoken(const QString& caption) {
  QString spoken = caption;
  return spoken.remove('&');
}

// A field without choices gets a plain line, one with choices an editable combo box. Both start
// with their text selected, so that typing replaces it.
QWidget* MakeEditor(const FormField& field, QWidget* parent) {
  const QString text = QStringFromText(field.text);
  if (field.choices.empty()) {
    auto* line = new QLineEdit(text, parent);
    line->selectAll();
    return line;
  }
  QStringList choices;
  for (const std::string& choice : field.choices) choices << QStringFromText(choice);
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Otherwise Enter would add the typed text to the list as a new choice.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(choices);
  // indexOf gives -1 for a text that is not among the choices, which leaves no item current;
  // setEditText then shows that text all the same.
  combo->setCurrentIndex(static_cast<int>(choices.indexOf(text)));
  combo->setEditText(text);
  // The popup shows, unfiltered, the choices that the logic finds for the typed text
  // (ObjectChoicesMatching): the model is filled anew on each edit, before the line edit asks the
  // completer for its popup.
  auto* found = new QStringListModel(choices, combo);
  auto* completer = new QCompleter(found, combo);
  // The model already holds just the matches. The completer's own filter would compare prefixes
  // and drop a choice that matches elsewhere in its name.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  combo->setCompleter(completer);
  // textEdited comes from the user's typing, not from setEditText. The choices are captured by
  // copy, so the lambda does not depend on the field living on.
  QObject::connect(
      combo->lineEdit(), &QLineEdit::textEdited, found,
      [found, all = field.choices](const QString& typed) {
        QStringList matching;
        for (const std::string& choice : ObjectChoicesMatching(all, TextFromQString(typed))) {
          matching << QStringFromText(choice);
        }
        found->setStringList(matching);
      });
  combo->lineEdit()->selectAll();
  return combo;
}

}  // namespace

EditFormDialog::EditFormDialog(const EditForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setWindowTitle(QStringFromText(form.title));
  setObjectName("EditForm");
  // A dialog is a window, and Qt does not by default pass a parent's font on to windows.
  if (parent != nullptr) setFont(parent->font());
  auto* grid = new QGridLayout(this);
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const FormField& field = form.fields[i];
    const QString caption = QStringFromText(field.caption);
    auto* label = new QLabel(caption, this);
    QWidget* editor = MakeEditor(field, this);
    auto* reason = new QLabel(this);
    const QString name = QString::fromStdString(field.name);
    label->setObjectName(name + "Caption");
    editor->setObjectName(name);
    reason->setObjectName(name + "Reason");
    // The buddy lets the caption's access key move the focus to the editor.
    label->setBuddy(editor);
    editor->setAccessibleName(Spoken(caption));
    // An editable list is read as the text it holds, its name given by its line's and its label.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->lineEdit()->setAccessibleName(Spoken(caption));
    }
    reason->setAccessibleName(Spoken(caption) + " reason");
    reason->setTextFormat(Qt::PlainText);
    // The reason takes its line whether or not it says anything, so that nothing moves.
    reason->setMinimumHeight(reason->fontMetrics().height());
    QPalette palette = reason->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    reason->setPalette(palette);
    // Each field takes two grid rows: field 2 has its caption and editor in row 4 and its reason
    // in row 5.
    const int row = 2 * static_cast<int>(i);
    grid->addWidget(label, row, 0);
    grid->addWidget(editor, row, 1);
    grid->addWidget(reason, row + 1, 1);
    editors_.push_back(editor);
    reasons_.push_back(reason);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      connect(line, &QLineEdit::textChanged, this, [this] { Check(); });
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      connect(combo, &QComboBox::editTextChanged, this, [this] { Check(); });
    }
  }
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons_, grid->rowCount(), 0, 1, 2);
  grid->setColumnMinimumWidth(1, 240);
  if (!editors_.empty()) editors_.front()->setFocus();
  // Needs buttons_, so it comes last; it judges the texts that the form starts with.
  Check();
}

QString EditFormDialog::TextOf(std::size_t index) const {
  QWidget* editor = editors_[index];
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  // MakeEditor returns either a QLineEdit or a QComboBox, so what is not a line is a combo box.
  return static_cast<QComboBox*>(editor)->currentText();
}

void EditFormDialog::Check() {
  bool taken = true;
  for (std::size_t i = 0; i < editors_.size(); ++i) {
    // The loop goes on after a refusal, so that each field's reason is brought up to date, not
    // just the first one's.
    const std::optional<std::string> refused = form_.check(i, TextFromQString(TextOf(i)));
    const QString reason = refused ? QStringFromText(*refused) : QString();
    reasons_[i]->setText(reason);
    editors_[i]->setAccessibleDescription(reason);
    taken = taken && !refused;
  }
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(taken);
}

std::optional<std::vector<std::string>> EditFormDialog::Run() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < editors_.size(); ++i) texts.push_back(TextFromQString(TextOf(i)));
  // A front end never hands on a form that a field refuses.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (form_.check(i, texts[i])) return std::nullopt;
  }
  return texts;
}

}  // namespace quindle
