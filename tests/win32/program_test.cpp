// quindle.exe itself, started as a user starts it, with its settings in the system's registry:
// its exit statuses, what its first start writes there, the window it shows and the resources
// it carries. The program is copied into a folder of the test's own, where it puts its scratch
// file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objectid/objectid.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// A program's resources and the system's dialogs; they include <windows.h> too.
#include "tests/common/program_resources_windows.h"
#include "tests/win32/system_dialogs.h"
#include "tests/win32/viewer_process.h"

// The registry's calls stay out of namespace quindle, whose own HKEY and LONG (of the settings'
// registry interface) would take the place of the system's in its macros.
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kSettingsKey = L"Software\\Osmarin";
constexpr const wchar_t* kFolderSettingsKey = L"Software\\Osmarin\\Kestrova";

// The viewer's settings in the system's registry (its 64-bit view), set for a test and taken
// away after it, so that every test starts as a first start.
class ViewerSettings {
 public:
  ViewerSettings() { Remove(); }
  ~ViewerSettings() { Remove(); }

  void SetObjectIdFile(const fs::path& file) {
    ::HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring path = file.wstring();
    ::RegSetValueExW(key, L"OrvaneObjIDFile", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }

 private:
  static void Remove() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey); }
};

}  // namespace

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// What a run of the program gave on its standard output and error, each a pipe of the test's.
struct PipedRun {
  std::optional<DWORD> exitStatus;  // none: it still ran after the wait, and was ended
  std::string out;
  std::string err;
};

// What a pipe holds once its writer has ended. Not read to its end: under Wine a process that the
// program's start brings up may hold the writing end after the program has gone.
std::string ReadWhatThePipeHolds(HANDLE pipe) {
  std::string bytes;
  DWORD available = 0;
  while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    std::string piece(available, '\0');
    DWORD got = 0;
    if (!::ReadFile(pipe, piece.data(), available, &got, nullptr)) break;
    bytes.append(piece, 0, got);
  }
  return bytes;
}

PipedRun RunWithPipes(const fs::path& program, const std::vector<std::wstring>& arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!::CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
      !::CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring commandLine = CommandLineOf(program, arguments);
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process) != 0;
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  PipedRun run;
  if (started) {
    ::CloseHandle(process.hThread);
    // The answers are a few lines, far less than a pipe holds, so the program never waits on
    // them.
    if (::WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
      DWORD status = 0;
      ::GetExitCodeProcess(process.hProcess, &status);
      run.exitStatus = status;
    } else {
      ::TerminateProcess(process.hProcess, 99);
    }
    ::CloseHandle(process.hProcess);
    run.out = ReadWhatThePipeHolds(outRead);
    run.err = ReadWhatThePipeHolds(errRead);
  } else {
    ADD_FAILURE() << "the program did not start";
  }
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return run;
}

class ProgramTest : public ::testing::Test {
 protected:
  void UseSampleObjectIds() {
    const fs::path file = data / kObjectIdFileName;
    WriteFileBytes(file, SampleObjectIdFile());
    settings.SetObjectIdFile(file);
  }

  // The program, copied into the test's folder and started there with arguments.
  std::unique_ptr<ViewerProcess> Start(const std::vector<std::wstring>& arguments = {}) {
    return std::make_unique<ViewerProcess>(CopyOfTheProgram(), folder.path(), arguments);
  }
  fs::path CopyOfTheProgram() {
    const fs::path program = folder / "quindle.exe";
    if (!fs::exists(program)) fs::copy_file(fs::path(QUINDLE_VIEWER_PATH), program);
    return program;
  }

  TempDir folder;
  TempDir data;
  ViewerSettings settings;
};

// A first start writes the six folder defaults, each as its three characters with no
// terminating zero, and a cancelled dialog then ends the program with status 0 and no window.
TEST_F(ProgramTest, ACancelledStartEndsWithStatusZeroAfterWritingTheDefaults) {
  UseSampleObjectIds();
  const auto viewer = Start();
  ASSERT_TRUE(viewer->started());
  const std::optional<HWND> dialog = WaitForDialog(viewer->id());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(ReadOpenDialog(*dialog).isOpenDialog);
  PressEscape(*dialog);
  EXPECT_EQ(viewer->ExitStatus(), 0u);

  for (const wchar_t* name : {L"DestWADFolder", L"SourceWADFolder", L"ObjectsFolder",
                              L"TextureFolder", L"LevelFolder", L"Orvane5Folder"}) {
    const auto value = MachineValue(kFolderSettingsKey, name);
    ASSERT_TRUE(value) << fs::path(name).string();
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    const std::wstring text = std::wstring(name) == L"Orvane5Folder" ? L"D:\\" : L"C:\\";
    EXPECT_EQ(value->data, StoredText(text)) << fs::path(name).string();
  }
  EXPECT_FALSE(fs::exists(folder / "CutSeq.bin.tmp"));
}

TEST_F(ProgramTest, AStartUpFailureEndsWithStatusOne) {
  settings.SetObjectIdFile(data / "missing.dat");
  const auto viewer = Start();
  ASSERT_TRUE(viewer->started());
  const std::optional<HWND> box = WaitForDialog(viewer->id());
  ASSERT_TRUE(box);
  const MessageBoxView shown = ReadMessageBox(*box);
  EXPECT_EQ(shown.title, L"Mirefold error");
  EXPECT_EQ(shown.text, L"LoadObjectIDs -> Can't find Orvane4Objects.dat");
  PressEnter(*box);
  EXPECT_EQ(viewer->ExitStatus(), 1u);
}

// The package is chosen, its rows are listed in the program's window, the scratch file lands
// beside the program, and closing the window ends the program with status 0.
TEST_F(ProgramTest, AClosedWindowEndsWithStatusZero) {
  UseSampleObjectIds();
  const fs::path package = data / "cutseq.pak";
  WriteFileBytes(package, PackageOf(SampleTable(), 9));
  const auto viewer = Start();
  ASSERT_TRUE(viewer->started());
  std::string failure;
  HWND window = viewer->OpenTable(package, &failure);
  ASSERT_NE(window, nullptr) << failure;
  EXPECT_EQ(TextOf(window), L"Cutseq editor");
  HWND cutScenes = ListOf(window, 0);
  ASSERT_NE(cutScenes, nullptr);
  const std::vector<std::wstring> rows = ListRows(cutScenes);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], L"CutScene 1");
  EXPECT_EQ(rows[1], L"Empty");
  EXPECT_EQ(rows[29], L"CutScene 30");
  const Bytes table = SampleTable();
  EXPECT_EQ(ReadFileBytes(folder / "CutSeq.bin.tmp"), std::string(table.begin(), table.end()));

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer->ExitStatus(), 0u);
}

// The program edits: Delete removes the selected actor, the title shows the change not saved,
// and closing asks in the system's task dialog, whose Discard ends the program with the package
// as it was.
TEST_F(ProgramTest, TheProgramEditsAndAsksBeforeClosing) {
  UseSampleObjectIds();
  const fs::path package = data / "cutseq.pak";
  const Bytes packed = PackageOf(SampleTable(), 9);
  WriteFileBytes(package, packed);
  const auto viewer = Start();
  ASSERT_TRUE(viewer->started());
  std::string failure;
  HWND window = viewer->OpenTable(package, &failure);
  ASSERT_NE(window, nullptr) << failure;
  SelectRow(ListOf(window, 0), 0);
  HWND actors = ListOf(window, 1);
  SelectRow(actors, 0);
  ::PostMessageW(actors, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_TRUE(WaitUntil([&] { return ListRows(actors).size() == 2; }));
  EXPECT_EQ(TextOf(window), L"*Cutseq editor");

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  const std::optional<HWND> asked = WaitForDialog(viewer->id());
  ASSERT_TRUE(asked.has_value());
  const MessageBoxView question = ReadMessageBox(*asked);
  EXPECT_EQ(question.title, L"Quindle");
  EXPECT_EQ(question.text.substr(0, question.text.find(L'\n')),
            L"Save the changes to cutseq.pak before closing?");
  ASSERT_TRUE(PressButton(*asked, L"&Discard"));
  EXPECT_EQ(viewer->ExitStatus(), 0u);
  EXPECT_EQ(ReadFileBytes(package), std::string(packed.begin(), packed.end()));
}

// A file on the command line takes the open dialog's place: the first thing the program shows is
// the header message, and the window then lists the file's rows. Names outside Windows-1252 and
// names relative to the current folder are taken as the dialog would give them.
TEST_F(ProgramTest, AGivenFileIsOpenedWithoutTheOpenDialog) {
  UseSampleObjectIds();
  struct Case {
    const char* name;
    fs::path file;
    std::wstring argument;
    std::size_t rows;
  };
  const Case cases[] = {
      {"a package by its full name outside Windows-1252", data / L"caf\u00e9 \u4e2d.pak",
       (data / L"caf\u00e9 \u4e2d.pak").wstring(), 30},
      {"a plain table by a name relative to the current folder", folder / "cutseq.bin",
       L"cutseq.bin", 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool package = c.rows == 30;
    WriteFileBytes(c.file, package ? PackageOf(SampleTable(), 9) : SampleTable());
    const fs::path scratch = folder / "CutSeq.bin.tmp";
    const std::string scratchBefore = fs::exists(scratch) ? ReadFileBytes(scratch) : "(none)";
    const auto viewer = Start({c.argument});
    ASSERT_TRUE(viewer->started());
    const std::optional<HWND> header = WaitForDialog(viewer->id());
    ASSERT_TRUE(header);
    EXPECT_FALSE(ReadOpenDialog(*header).isOpenDialog);
    const MessageBoxView shown = ReadMessageBox(*header);
    EXPECT_EQ(shown.title, L"Quindle");
    EXPECT_EQ(shown.text.substr(0, 11), L"Cutseq.bin\n");
    PressEnter(*header);
    HWND window = viewer->Window();
    ASSERT_NE(window, nullptr);
    const std::vector<std::wstring> rows = ListRows(ListOf(window, 0));
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[0], L"CutScene 1");
    EXPECT_EQ(rows[1], L"Empty");
    const Bytes table = SampleTable();
    // A package's table goes to the scratch file; a plain table leaves it as it was.
    EXPECT_EQ(fs::exists(scratch) ? ReadFileBytes(scratch) : "(none)",
              package ? std::string(table.begin(), table.end()) : scratchBefore);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer->ExitStatus(), 0u);
  }
}

// --help and --version are answered on the standard output that the program was given, and a
// wrong command line in one line on its standard error with status 2; no window shows.
TEST_F(ProgramTest, TheCommandLineIsAnsweredOnTheStandardHandlesItWasGiven) {
  struct Case {
    std::vector<std::wstring> arguments;
    DWORD exitStatus;
    std::string firstLine;
  };
  const std::string hint = " (quindle --help shows the usage)";
  const Case cases[] = {
      {{L"--help"}, 0, "Usage: quindle [FILE]"},
      {{L"--version"}, 0, "quindle " QUINDLE_VERSION},
      {{L"a.bin", L"b.bin"}, 2, "quindle: one FILE at most, and \"b.bin\" is a second" + hint},
      // "/x" is a file's name, never an option.
      {{L"a.bin", L"/x"}, 2, "quindle: one FILE at most, and \"/x\" is a second" + hint},
      {{L"--bogus"}, 2, "quindle: unknown option \"--bogus\"" + hint},
  };
  const fs::path program = CopyOfTheProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    const PipedRun run = RunWithPipes(program, c.arguments);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    const std::string& answer = c.exitStatus == 0 ? run.out : run.err;
    EXPECT_EQ(c.exitStatus == 0 ? run.err : run.out, "");
    EXPECT_EQ(answer.substr(0, answer.find('\n')), c.firstLine);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), '\n');
    if (c.exitStatus != 0) {
      EXPECT_EQ(answer.find('\n'), answer.size() - 1) << "one line";
    }
  }
  EXPECT_FALSE(fs::exists(folder / "CutSeq.bin.tmp"));
}

// Started with no standard handles and no console to reach, as from Explorer or a shortcut, the
// program shows its answer in a message box, and ends with the answer's status once it is read.
TEST_F(ProgramTest, WithoutAStreamToAnswerOnTheAnswerIsAMessageBox) {
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    ::CloseHandle(console);
    GTEST_SKIP() << "this test has a console, which the program's answer goes to "
                    "(FromAPromptTheAnswerGoesToItsConsole)";
  }
  struct Case {
    std::wstring argument;
    DWORD exitStatus;
    std::wstring firstLine;
  };
  const Case cases[] = {
      {L"--version", 0, L"quindle " + fs::path(QUINDLE_VERSION).wstring()},
      {L"--bogus", 2, L"quindle: unknown option \"--bogus\" (quindle --help shows the usage)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.argument).string());
    const auto viewer = Start({c.argument});
    ASSERT_TRUE(viewer->started());
    const std::optional<HWND> box = WaitForDialog(viewer->id());
    ASSERT_TRUE(box);
    const MessageBoxView shown = ReadMessageBox(*box);
    EXPECT_EQ(shown.title, L"Quindle");
    EXPECT_EQ(shown.text.substr(0, shown.text.find(L'\n')), c.firstLine);
    EXPECT_EQ(shown.buttons, std::vector<std::wstring>{L"OK"});
    PressEnter(*box);
    EXPECT_EQ(viewer->ExitStatus(), c.exitStatus);
  }
}

// Started from a prompt, with no standard handles, the program writes its answer into the
// prompt's console. The test's own console stands for the prompt's: it shows a screen buffer of
// the test's, which the program reaches as the console's active one. Wine gives a console only to
// a program started in a terminal, so ctest runs this once more in one (win32_console_tests).
TEST_F(ProgramTest, FromAPromptTheAnswerGoesToItsConsole) {
  const HANDLE shown =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE buffer =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (shown == INVALID_HANDLE_VALUE || buffer == INVALID_HANDLE_VALUE) {
    if (shown != INVALID_HANDLE_VALUE) ::CloseHandle(shown);
    if (std::getenv("QUINDLE_CONSOLE_REQUIRED") != nullptr) {
      FAIL() << "no console, where the run was to give one";
    }
    GTEST_SKIP() << "this test has no console: Wine gives one only to a program started in a "
                    "terminal, and ctest runs it again in one (win32_console_tests)";
  }
  ::SetConsoleActiveScreenBuffer(buffer);
  const auto viewer = Start({L"--version"});
  ASSERT_TRUE(viewer->started());
  const std::optional<DWORD> status = viewer->ExitStatus();
  ::SetConsoleActiveScreenBuffer(shown);

  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(buffer, &info);
  std::vector<std::wstring> lines;
  // Rows as wide as the buffer is, whatever width it took.
  const auto width = static_cast<DWORD>(info.dwSize.X);
  for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
    std::wstring line(width, L' ');
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(buffer, line.data(), width, {0, row}, &got);
    line.erase(line.find_last_not_of(L' ') + 1);
    lines.push_back(line);
  }
  ::CloseHandle(buffer);
  ::CloseHandle(shown);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(lines,
            (std::vector<std::wstring>{
                L"quindle " + fs::path(QUINDLE_VERSION).wstring(),
                L"Copyright (c) 2027 The Quindle developers",
                L"Quindle is free software under the MIT licence; it comes with no warranty."}));
}

// A second window that opens another package while the first shows its own: both open, each
// from a scratch file of its own beside the program, and the first keeps its table.
TEST_F(ProgramTest, TwoWindowsOpenTwoPackages) {
  UseSampleObjectIds();
  const Bytes firstTable = SampleTable();
  Bytes secondTable = SampleTable();
  secondTable[0] ^= 0x20;  // another header
  const fs::path firstPackage = data / "cutseq.pak";
  WriteFileBytes(firstPackage, PackageOf(firstTable, 9));
  TempDir otherData;
  const fs::path secondPackage = otherData / "cutseq.pak";
  WriteFileBytes(secondPackage, PackageOf(secondTable, 9));

  const auto first = Start();
  ASSERT_TRUE(first->started());
  std::string failure;
  HWND firstWindow = first->OpenTable(firstPackage, &failure);
  ASSERT_NE(firstWindow, nullptr) << failure;
  const auto second = Start();
  ASSERT_TRUE(second->started());
  HWND secondWindow = second->OpenTable(secondPackage, &failure);
  ASSERT_NE(secondWindow, nullptr) << failure;
  EXPECT_NE(firstWindow, secondWindow);
  EXPECT_EQ(ListRows(ListOf(firstWindow, 0)).size(), 30u);
  EXPECT_EQ(ListRows(ListOf(secondWindow, 0)).size(), 30u);
  EXPECT_EQ(ReadFileBytes(folder / "CutSeq.bin.tmp"),
            std::string(firstTable.begin(), firstTable.end()));
  EXPECT_EQ(ReadFileBytes(folder / "CutSeq.bin.2.tmp"),
            std::string(secondTable.begin(), secondTable.end()));

  ::PostMessageW(secondWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(second->ExitStatus(), 0u);
  ::PostMessageW(firstWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(first->ExitStatus(), 0u);
}

TEST(ViewerResources, TheProgramCarriesItsManifestIconAndVersion) {
  const std::wstring program = fs::path(QUINDLE_VIEWER_PATH).wstring();
  const std::string manifest =
      ResourceOf(program.c_str(), MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  EXPECT_THAT(manifest, HasSubstr("<requestedExecutionLevel level=\"asInvoker\""));
  EXPECT_THAT(manifest, HasSubstr("WindowsSettings\">PerMonitorV2</dpiAwareness>"));
  EXPECT_THAT(manifest, HasSubstr("WindowsSettings\">true/pm</dpiAware>"));
  EXPECT_THAT(manifest,
              HasSubstr("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
  EXPECT_EQ(VersionText(program, L"OriginalFilename"), L"quindle.exe");
  EXPECT_EQ(VersionText(program, L"ProductName"), L"Quindle");
  EXPECT_EQ(VersionText(program, L"ProductVersion"), fs::path(QUINDLE_VERSION).wstring());

  // The icon group: its sizes, from 16 to 256 pixels (0 stands for 256).
  const std::string group = ResourceOf(program.c_str(), RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u);
  const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5])
                                                               << 8;
  std::vector<int> sizes;
  for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(group.size()); ++i) {
    const int width = static_cast<unsigned char>(group[static_cast<std::size_t>(6 + 14 * i)]);
    sizes.push_back(width == 0 ? 256 : width);
  }
  EXPECT_THAT(sizes, ::testing::IsSupersetOf({16, 24, 32, 48, 256}));
  EXPECT_NE(ResourceOf(program.c_str(), RT_RCDATA, MAKEINTRESOURCEW(101)), "<no such resource>")
      << "the window's face";
}

}  // namespace
}  // namespace quindle::testing
