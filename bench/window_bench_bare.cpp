// The baseline of window_bench: a bare Qt window of the viewer's size, started as the viewer
// is. Prints "shown" once the window is on screen, then ends. With --caption the window holds
// one line of text, which shows what drawing any text at all costs (the font set-up).

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(405, 420);
  if (argc > 1 && std::strcmp(argv[1], "--caption") == 0) {
    (new QLabel("CutScene Information", &window))->setGeometry(8, 16, 145, 17);
  }
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::puts("shown");
  std::fflush(stdout);
  return 0;
}
