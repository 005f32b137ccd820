// The baseline of window_bench: a bare Qt window of the viewer's size that shows one caption,
// started as the viewer is. Any window with text pays for Qt's font set-up, so a window without
// text would be no real floor. Prints "shown" once the window is on screen, then ends.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(405, 420);
  (new QLabel("CutScene Information", &window))->setGeometry(8, 16, 145, 17);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::puts("shown");
  std::fflush(stdout);
  return 0;
}
