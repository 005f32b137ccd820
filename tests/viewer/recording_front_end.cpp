/*
 * Keeps a model of the window in maps keyed by control, and turns the window logic's calls into
 * changes of that model and texts in calls_. The constructor fills the maps from kWindowLayout, so
 * the header's readers, which use at(), find the controls of the layout. A method that asks
 * something logs the call, stores the question, and then takes the oldest answer from a queue that
 * the test must fill beforehand. An empty queue fails the test but still gives the logic an
 * answer, so it can run to its end. EnableCommand is the one override that leaves no text in
 * calls_.
 */
#include "tests/viewer/recording_front_end.h"

#include <gtest/gtest.h>

namespace quindle::testing {
namespace {

std::string NameOf(Control control) { return std::string(LayoutOf(control).name); }

}  // namespace

RecordingFrontEnd::RecordingFrontEnd() {
  // The window as a front end makes it from the layout, not yet shown.
  for (const ControlLayout& entry : kWindowLayout) {
    captions_[entry.control] = std::string(entry.caption);
    // The window starts hidden whatever its startsShown says; ShowWindow sets it later, which lets
    // a test tell what came before the window was on screen.
    shown_[entry.control] = entry.kind != ControlKind::Window && entry.startsShown;
    enabled_[entry.control] = entry.startsEnabled;
    // An empty entry lets rows() work before the first SetRows. A control that is no list gets
    // none, and rows() on it throws.
    if (entry.kind == ControlKind::List) rows_[entry.control] = {};
  }
}

void RecordingFrontEnd::SetRows(Control list, const std::vector<std::string>& rows) {
  calls_.push_back("SetRows " + NameOf(list));
  // A failed ASSERT returns from this method alone: the call is already logged, the old rows stay,
  // and the logic runs on.
  ASSERT_EQ(LayoutOf(list).kind, ControlKind::List) << NameOf(list);
  rows_[list] = rows;
  // New rows drop the selection, since an old index could lie past their end.
  selected_[list] = std::nullopt;
}

void RecordingFrontEnd::SelectRow(Control list, int row) {
  calls_.push_back("SelectRow " + NameOf(list));
  ASSERT_EQ(LayoutOf(list).kind, ControlKind::List) << NameOf(list);
  ASSERT_GE(row, 0);
  // A row is valid from 0 to size - 1, so an empty list accepts no selection at all.
  ASSERT_LT(static_cast<std::size_t>(row), rows_.at(list).size()) << NameOf(list);
  selected_[list] = row;
}

void RecordingFrontEnd::SetCaption(Control control, std::string_view caption) {
  calls_.push_back("SetCaption " + NameOf(control));
  captions_[control] = std::string(caption);
}

void RecordingFrontEnd::EnableAndShow(Control button) {
  calls_.push_back("EnableAndShow " + NameOf(button));
  enabled_[button] = true;
  shown_[button] = true;
}

std::optional<std::filesystem::path> RecordingFrontEnd::AskForFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  calls_.push_back("AskForFile");
  dialogs_.push_back({std::string(filter), initialName});
  if (answers_.empty()) {
    ADD_FAILURE() << "the file dialog was shown more often than the test expected";
    return std::nullopt;
  }
  std::optional<std::filesystem::path> answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void RecordingFrontEnd::ShowMessage(std::string_view text, std::string_view title) {
  calls_.push_back("ShowMessage " + std::string(title));
  // Reads the window's state at this moment, so a later ShowWindow does not change what the
  // message recorded.
  messages_.push_back({std::string(text), std::string(title), shown_[Control::Quindle_Frm]});
}

void RecordingFrontEnd::ShowWindow() {
  calls_.push_back("ShowWindow");
  shown_[Control::Quindle_Frm] = true;
}

void RecordingFrontEnd::AnswerForm(const std::map<std::string, std::string>& changed) {
  // The map is captured by copy, because the answer runs when the form shows, after the caller's
  // argument may be gone.
  AnswerForm([changed](const EditForm& form) {
    std::vector<std::string> texts;
    std::size_t found = 0;
    for (const FormField& field : form.fields) {
      const auto text = changed.find(field.name);
      found += text != changed.end() ? 1 : 0;
      texts.push_back(text != changed.end() ? text->second : field.text);
    }
    // A misspelt name matches no field and leaves found short: two changes with one match give 1
    // against 2.
    EXPECT_EQ(found, changed.size()) << "a field to change is not in the form " << form.title;
    return std::optional<std::vector<std::string>>(texts);
  });
}

std::optional<int> RecordingFrontEnd::selected(Control list) const {
  const auto found = selected_.find(list);
  // A list never given a selection has no entry, and one whose selection was cleared holds an
  // empty value; both read as none.
  return found == selected_.end() ? std::nullopt : found->second;
}

bool RecordingFrontEnd::commandEnabled(EditCommand command) const {
  const auto found = commands_.find(command);
  // A command the logic has not set yet counts as disabled.
  return found != commands_.end() && found->second;
}

std::optional<std::vector<std::string>> RecordingFrontEnd::ShowForm(const EditForm& form) {
  calls_.push_back("ShowForm " + form.title);
  forms_.push_back(form);
  if (formAnswers_.empty()) {
    ADD_FAILURE() << "a form was shown that the test did not expect: " << form.title;
    return std::nullopt;
  }
  // The answer leaves the queue before it runs, so it may itself queue answers for later forms.
  FormAnswer answer = std::move(formAnswers_.front());
  formAnswers_.pop_front();
  return answer(form);
}

SharingAnswer RecordingFrontEnd::AskHowToShare(std::string_view question, std::string_view title) {
  calls_.push_back("AskHowToShare");
  sharingQuestions_.push_back({std::string(question), std::string(title)});
  if (sharingAnswers_.empty()) {
    ADD_FAILURE() << "the test did not expect the question: " << question;
    return SharingAnswer::Cancel;
  }
  const SharingAnswer answer = sharingAnswers_.front();
  sharingAnswers_.pop_front();
  return answer;
}

CloseAnswer RecordingFrontEnd::AskToSaveChanges(std::string_view question, std::string_view title) {
  calls_.push_back("AskToSaveChanges");
  closeQuestions_.push_back({std::string(question), std::string(title)});
  if (closeAnswers_.empty()) {
    ADD_FAILURE() << "the test did not expect the question: " << question;
    return CloseAnswer::GoBack;
  }
  const CloseAnswer answer = closeAnswers_.front();
  closeAnswers_.pop_front();
  return answer;
}

bool RecordingFrontEnd::AskToReplace(std::string_view question, std::string_view title) {
  calls_.push_back("AskToReplace");
  replaceQuestions_.push_back({std::string(question), std::string(title)});
  if (replaceAnswers_.empty()) {
    ADD_FAILURE() << "the test did not expect the question: " << question;
    return false;
  }
  const bool answer = replaceAnswers_.front();
  replaceAnswers_.pop_front();
  return answer;
}

std::optional<std::filesystem::path> RecordingFrontEnd::AskForSaveFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  calls_.push_back("AskForSaveFile");
  saveDialogs_.push_back({std::string(filter), initialName});
  if (saveAnswers_.empty()) {
    ADD_FAILURE() << "the save dialog was shown more often than the test expected";
    return std::nullopt;
  }
  std::optional<std::filesystem::path> answer = saveAnswers_.front();
  saveAnswers_.pop_front();
  return answer;
}

void RecordingFrontEnd::ShowRows(Control list, const std::vector<std::string>& rows,
                                 std::optional<int> selected) {
  calls_.push_back("ShowRows " + NameOf(list));
  ASSERT_EQ(LayoutOf(list).kind, ControlKind::List) << NameOf(list);
  // The index is checked against the incoming rows, before anything is stored, so a bad one leaves
  // the old rows and selection in place.
  if (selected) {
    ASSERT_GE(*selected, 0);
    ASSERT_LT(static_cast<std::size_t>(*selected), rows.size()) << NameOf(list);
  }
  rows_[list] = rows;
  selected_[list] = selected;
}

void RecordingFrontEnd::EnableCommand(EditCommand command, bool enabled) {
  // Not logged, so a test that compares calls() as a whole sees no entry for it.
  commands_[command] = enabled;
}

}  // namespace quindle::testing
