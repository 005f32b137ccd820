// What window_bench measures: the viewer's window started on a table, with the file dialog
// answered with that table and every message box with OK. Prints "shown" once the window is on
// screen, then ends.
//
//   window_bench_viewer TABLE PROGRAM-FOLDER   (settings from the store that XDG_CONFIG_HOME names)

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "settings/store/file_registry.h"
#include "ui/dialogs.h"
#include "ui/quindle_frm.h"

namespace {

class AnsweringFileDialog final : public quindle::FileDialog {
 public:
  explicit AnsweringFileDialog(std::filesystem::path answer) : answer_(std::move(answer)) {}
  void SetFilter(const std::string&) override {}
  void SetFileName(const std::filesystem::path& fileName) override { fileName_ = fileName; }
  std::filesystem::path FileName() const override { return fileName_; }
  void ShowOpen() override { fileName_ = answer_; }

 private:
  std::filesystem::path answer_;
  std::filesystem::path fileName_;
};

class OkMessageBoxes final : public quindle::MessageBoxes {
 public:
  void Show(const QString&, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: window_bench_viewer TABLE PROGRAM-FOLDER\n", stderr);
    return 2;
  }
  // The user's store, as the viewer finds it.
  quindle::FileRegistry store(quindle::FileRegistry::DefaultStorePath());
  AnsweringFileDialog dialog(argv[1]);
  OkMessageBoxes messages;
  quindle::Quindle_Frm window(store, dialog, messages, argv[2]);
  if (window.Form_Load() != quindle::LoadOutcome::Shown) return 1;
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::puts("shown");
  std::fflush(stdout);
  return 0;
}
