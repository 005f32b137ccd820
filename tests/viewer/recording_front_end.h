#pragma once

// A front end without a toolkit for the window logic's tests: it keeps what the logic shows,
// records every call in order, and answers the file dialog from a script.

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/front_end.h"
#include "viewer/layout.h"

namespace quindle::testing {

class RecordingFrontEnd final : public FrontEnd {
 public:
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

  // What the window shows now.
  const std::vector<std::string>& rows(Control list) const { return rows_.at(list); }
  const std::string& caption(Control control) const { return captions_.at(control); }
  bool shown(Control control) const { return shown_.at(control); }
  bool enabled(Control control) const { return enabled_.at(control); }

  // What was asked, in order: "SetRows CutSceneList", "SetCaption NumItems", "EnableAndShow
  // SaveOrvane5", "AskForFile", "ShowMessage Quindle", "ShowWindow".
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Dialog>& dialogs() const { return dialogs_; }
  const std::vector<Message>& messages() const { return messages_; }

  void SetRows(Control list, const std::vector<std::string>& rows) override;
  void SetCaption(Control control, std::string_view caption) override;
  void EnableAndShow(Control button) override;
  std::optional<std::filesystem::path> AskForFile(
      std::string_view filter, const std::filesystem::path& initialName) override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  void ShowWindow() override;

 private:
  std::map<Control, std::vector<std::string>> rows_;
  std::map<Control, std::string> captions_;
  std::map<Control, bool> shown_;
  std::map<Control, bool> enabled_;
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<std::string> calls_;
  std::vector<Dialog> dialogs_;
  std::vector<Message> messages_;
};

}  // namespace quindle::testing
