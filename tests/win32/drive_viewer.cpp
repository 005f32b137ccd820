// Starts a viewer program and drives it as a user would, for scripts that look at the real
// program (the screenshot script):
//
//   drive_viewer PROGRAM TABLE [CUT-SCENE-ROW [ACTOR-ROW [KEY]]]
//
// answers the program's open dialog with TABLE and its header message with OK, selects the rows
// given, prints the rows of the window's two lists, presses KEY in the actors' list where given
// ("F2" opens the actor's form, "Menu" the list's context menu), and leaves the program running.
// The status is 0 where all went so, and 2 where a step could not be done.

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"

// Last: they include <windows.h>, whose macros take names that the headers above use.
#include "tests/win32/viewer_process.h"

namespace {

using namespace quindle::testing;

constexpr int kStepFailed = 2;

void PrintRows(const char* name, HWND list) {
  std::printf("%s:\n", name);
  for (const std::wstring& row : ListRows(list)) {
    std::printf("    %s\n", quindle::Utf8FromPath(std::filesystem::path(row)).c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
  if (arguments.size() < 2 || arguments.size() > 5) {
    std::fputs("usage: drive_viewer PROGRAM TABLE [CUT-SCENE-ROW [ACTOR-ROW [F2|Menu]]]\n", stderr);
    return kStepFailed;
  }
  ViewerProcess viewer(arguments[0]);
  std::string failure = "the program did not start";
  HWND window = viewer.started() ? viewer.OpenTable(arguments[1], &failure) : nullptr;
  if (window == nullptr) {
    std::fprintf(stderr, "drive_viewer: %s\n", failure.c_str());
    return kStepFailed;
  }
  if (arguments.size() >= 3) SelectRow(ListOf(window, 0), std::stoi(arguments[2]));
  if (arguments.size() >= 4) SelectRow(ListOf(window, 1), std::stoi(arguments[3]));
  PrintRows("CutSceneList", ListOf(window, 0));
  PrintRows("Actors", ListOf(window, 1));
  if (arguments.size() >= 5) {
    const WPARAM key = arguments[4] == L"F2" ? VK_F2 : arguments[4] == L"Menu" ? VK_APPS : 0;
    if (key == 0) {
      std::fputs("drive_viewer: KEY is F2 or Menu\n", stderr);
      return kStepFailed;
    }
    ::PostMessageW(ListOf(window, 1), WM_KEYDOWN, key, 1);
    ::PostMessageW(ListOf(window, 1), WM_KEYUP, key, 1 | (LPARAM{3} << 30));
  }
  viewer.Detach();
  return 0;
}
