// What window_bench measures: the viewer's window started on a table, with the file dialog
// answered with that table and every message box with OK. Prints "shown" once the window is on
// screen, then ends.
//
//   window_bench_viewer TABLE PROGRAM-FOLDER   (settings from the store that XDG_CONFIG_HOME names)

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "qt/dialogs.h"
#include "qt/qt_window.h"
#include "settings/store/file_registry.h"
#include "viewer/quindle_frm.h"

namespace {

class AnsweringFileDialog final : public quindle::QtFileDialog {
 public:
  explicit AnsweringFileDialog(std::filesystem::path answer) : answer_(std::move(answer)) {}
  std::optional<std::filesystem::path> ShowOpen(std::string_view,
                                                const std::filesystem::path&) override {
    return answer_;
  }
  std::optional<std::filesystem::path> ShowSave(std::string_view,
                                                const std::filesystem::path&) override {
    return std::nullopt;  // the benchmark saves nothing
  }

 private:
  std::filesystem::path answer_;
};

class OkMessageBoxes final : public quindle::QtMessageBoxes {
 public:
  void Show(const QString&, const QString&) override {}
  std::size_t Ask(const QString&, const QString&, const QStringList& buttons) override {
    return static_cast<std::size_t>(buttons.size()) - 1;
  }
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
  quindle::QtWindow window(dialog, messages);
  quindle::Quindle_Frm logic(store, window, argv[2]);
  window.SendEventsTo(logic);
  if (logic.Form_Load() != quindle::LoadOutcome::Shown) return 1;
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::puts("shown");
  std::fflush(stdout);
  return 0;
}
