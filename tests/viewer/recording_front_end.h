#pragma once

// A front end without a toolkit for the window logic's tests: it keeps what the logic shows,
// records every call in order, and answers the file dialog, and the editing's forms, questions
// and save dialog, from a script.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"
#include "viewer/layout.h"

namespace quindle::testing {

class RecordingFrontEnd final : public FrontEnd, public EditingFrontEnd {
 public:
  // An answer to a form: the texts to accept, from the form as shown; nothing cancels it.
  using FormAnswer = std::function<std::optional<std::vector<std::string>>(const EditForm&)>;
  struct Question {
    std::string text;
    std::string title;
  };
  struct Dialog {
    std::string filter;
    std::filesystem::path initialName;
  };
  struct Message {
    std::string text;
    std::string title;
    bool windowShown;  // whether the window was on screen when the message showed
  };

  RecordingFrontEnd();

  // The answers of the file dialog's next shows, in order.
  void Answer(const std::filesystem::path& name) { answers_.emplace_back(name); }
  void Cancel() { answers_.emplace_back(std::nullopt); }

  // The answers of the editing's forms, questions and save dialog, each in order.
  void AnswerForm(FormAnswer answer) { formAnswers_.push_back(std::move(answer)); }
  // Accepts the next form with the fields named changed to the texts given, the others as shown.
  void AnswerForm(const std::map<std::string, std::string>& changed);
  void AnswerSharing(SharingAnswer answer) { sharingAnswers_.push_back(answer); }
  // Drops the answers to sharing questions that were not asked.
  void ForgetSharingAnswers() { sharingAnswers_.clear(); }
  void AnswerClose(CloseAnswer answer) { closeAnswers_.push_back(answer); }
  void AnswerReplace(bool replace) { replaceAnswers_.push_back(replace); }
  void AnswerSave(const std::filesystem::path& name) { saveAnswers_.emplace_back(name); }
  void CancelSave() { saveAnswers_.emplace_back(std::nullopt); }

  // What the window shows now.
  const std::vector<std::string>& rows(Control list) const { return rows_.at(list); }
  const std::string& caption(Control control) const { return captions_.at(control); }
  bool shown(Control control) const { return shown_.at(control); }
  bool enabled(Control control) const { return enabled_.at(control); }

  // What was asked, in order: "SetRows CutSceneList", "SelectRow Actors", "SetCaption NumItems",
  // "EnableAndShow SaveOrvane5", "AskForFile", "ShowMessage Quindle", "ShowWindow".
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Dialog>& dialogs() const { return dialogs_; }
  const std::vector<Message>& messages() const { return messages_; }
  // The selected row of a list as the logic showed it last; none where none is.
  std::optional<int> selected(Control list) const;
  bool commandEnabled(EditCommand command) const;
  const std::vector<EditForm>& forms() const { return forms_; }
  const std::vector<Question>& sharingQuestions() const { return sharingQuestions_; }
  const std::vector<Question>& closeQuestions() const { return closeQuestions_; }
  const std::vector<Question>& replaceQuestions() const { return replaceQuestions_; }
  const std::vector<Dialog>& saveDialogs() const { return saveDialogs_; }

  void SetRows(Control list, const std::vector<std::string>& rows) override;
  void SelectRow(Control list, int row) override;
  void SetCaption(Control control, std::string_view caption) override;
  void EnableAndShow(Control button) override;
  std::optional<std::filesystem::path> AskForFile(
      std::string_view filter, const std::filesystem::path& initialName) override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  void ShowWindow() override;

  std::optional<std::vector<std::string>> ShowForm(const EditForm& form) override;
  SharingAnswer AskHowToShare(std::string_view question, std::string_view title) override;
  CloseAnswer AskToSaveChanges(std::string_view question, std::string_view title) override;
  bool AskToReplace(std::string_view question, std::string_view title) override;
  std::optional<std::filesystem::path> AskForSaveFile(
      std::string_view filter, const std::filesystem::path& initialName) override;
  void ShowRows(Control list, const std::vector<std::string>& rows,
                std::optional<int> selected) override;
  void EnableCommand(EditCommand command, bool enabled) override;

 private:
  std::map<Control, std::vector<std::string>> rows_;
  std::map<Control, std::string> captions_;
  std::map<Control, bool> shown_;
  std::map<Control, bool> enabled_;
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<std::string> calls_;
  std::vector<Dialog> dialogs_;
  std::vector<Message> messages_;
  std::map<Control, std::optional<int>> selected_;
  std::map<EditCommand, bool> commands_;
  std::deque<FormAnswer> formAnswers_;
  std::deque<SharingAnswer> sharingAnswers_;
  std::deque<CloseAnswer> closeAnswers_;
  std::deque<bool> replaceAnswers_;
  std::deque<std::optional<std::filesystem::path>> saveAnswers_;
  std::vector<EditForm> forms_;
  std::vector<Question> sharingQuestions_;
  std::vector<Question> closeQuestions_;
  std::vector<Question> replaceQuestions_;
  std::vector<Dialog> saveDialogs_;
};

}  // namespace quindle::testing
