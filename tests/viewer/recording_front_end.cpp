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
    shown_[entry.control] = entry.kind != ControlKind::Window && entry.startsShown;
    enabled_[entry.control] = entry.startsEnabled;
    if (entry.kind == ControlKind::List) rows_[entry.control] = {};
  }
}

void RecordingFrontEnd::SetRows(Control list, const std::vector<std::string>& rows) {
  calls_.push_back("SetRows " + NameOf(list));
  ASSERT_EQ(LayoutOf(list).kind, ControlKind::List) << NameOf(list);
  rows_[list] = rows;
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
  messages_.push_back({std::string(text), std::string(title), shown_[Control::Quindle_Frm]});
}

void RecordingFrontEnd::ShowWindow() {
  calls_.push_back("ShowWindow");
  shown_[Control::Quindle_Frm] = true;
}

}  // namespace quindle::testing
