// The installer, run silently in a Wine prefix made for this test:
//
//   win32_installer_tests INSTALLER
//
// It installs the programs, the README and the licences under Program Files with a Start-menu
// entry and an entry in the list of installed programs, stores the object-ID file given on its
// command line and the default folders as the viewer's first start writes them; the installed
// viewer then opens a package; the uninstaller removes what the installer put in place and
// leaves the user's own files and the settings.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "objectid/objectid.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// Known folders and the viewer's process; after <windows.h>.
#include <shlobj.h>

#include "tests/win32/viewer_process.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

fs::path g_installer;

fs::path KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  fs::path folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

// Runs program with its arguments and waits for it; its exit status.
DWORD RunAndWait(const fs::path& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return 0xFFFFFFFF;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, 120000);
  DWORD status = 0xFFFFFFFF;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  return status;
}

// Waits until check holds, for as long as an uninstaller takes at most.
template <typename Check>
bool Eventually(Check check) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!check()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quindle";

TEST(Installer, InstallsSilentlyTheViewerRunsAndTheUninstallerRemovesIt) {
  ASSERT_TRUE(fs::exists(g_installer)) << g_installer.string();
  TempDir data;
  const fs::path objects = data / kObjectIdFileName;
  WriteFileBytes(objects, SampleObjectIdFile());
  const fs::path package = data / "cutseq.pak";
  WriteFileBytes(package, PackageOf(SampleTable(), 9));

  ASSERT_EQ(RunAndWait(g_installer, L"/S /OBJECTS=\"" + objects.wstring() + L"\""), 0u);

  const fs::path installed = KnownFolder(FOLDERID_ProgramFiles) / "Quindle";
  for (const char* file : {"quindle.exe", "cutseq.exe", "README.txt", "Uninstall.exe",
                           "licences/zlib.txt", "licences/DejaVu-fonts.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(installed / file)) << file;
  }
  const fs::path shortcut = KnownFolder(FOLDERID_CommonPrograms) / "Quindle.lnk";
  EXPECT_TRUE(fs::is_regular_file(shortcut));

  // The settings: the object-ID file with its terminating zero, as the viewer reads it, and the
  // folders as its first start writes them, with none.
  const auto objectsValue = MachineValue(L"Software\\Osmarin", L"OrvaneObjIDFile");
  ASSERT_TRUE(objectsValue);
  EXPECT_EQ(objectsValue->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(objectsValue->data, StoredText(objects.wstring(), true));
  for (const wchar_t* name : {L"DestWADFolder", L"SourceWADFolder", L"ObjectsFolder",
                              L"TextureFolder", L"LevelFolder", L"Orvane5Folder"}) {
    const auto value = MachineValue(L"Software\\Osmarin\\Kestrova", name);
    ASSERT_TRUE(value) << fs::path(name).string();
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->data, StoredText(std::wstring(name) == L"Orvane5Folder" ? L"D:\\" : L"C:\\"))
        << fs::path(name).string();
  }
  const auto displayName = MachineValue(kUninstallKey, L"DisplayName");
  ASSERT_TRUE(displayName);
  EXPECT_EQ(displayName->data, StoredText(L"Quindle", true));
  const auto uninstallString = MachineValue(kUninstallKey, L"UninstallString");
  ASSERT_TRUE(uninstallString);
  EXPECT_EQ(uninstallString->data,
            StoredText(L"\"" + (installed / "Uninstall.exe").wstring() + L"\"", true));

  // The installed viewer, on the settings that the installer stored.
  {
    ViewerProcess viewer(installed / "quindle.exe", data.path());
    ASSERT_TRUE(viewer.started());
    std::string failure;
    HWND window = viewer.OpenTable(package, &failure);
    ASSERT_NE(window, nullptr) << failure;
    const std::vector<std::wstring> rows = ListRows(ListOf(window, 0));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], L"CutScene 1");
    SelectRow(ListOf(window, 0), 0);
    EXPECT_EQ(ListRows(ListOf(window, 1)),
              (std::vector<std::wstring>{L"Lara4", L"None", L"Last4"}));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.ExitStatus(), 0u);
  }

  // A file of the user's own in the program's folder stays, and so does the folder with it.
  const fs::path notes = installed / "notes.txt";
  WriteFileBytes(notes, std::string("mine"));
  EXPECT_EQ(RunAndWait(installed / "Uninstall.exe", L"/S"), 0u);
  // The uninstaller goes on from a copy of itself, which removes the original.
  EXPECT_TRUE(Eventually([&] { return !fs::exists(installed / "Uninstall.exe"); }));
  EXPECT_TRUE(Eventually([&] { return !MachineValue(kUninstallKey, L"DisplayName"); }));
  for (const char* file :
       {"quindle.exe", "cutseq.exe", "README.txt", "CutSeq.bin.tmp", "licences"}) {
    EXPECT_FALSE(fs::exists(installed / file)) << file;
  }
  EXPECT_FALSE(fs::exists(shortcut));
  EXPECT_EQ(ReadFileBytes(notes), "mine");
  EXPECT_TRUE(MachineValue(L"Software\\Osmarin", L"OrvaneObjIDFile")) << "the settings stay";
}

}  // namespace
}  // namespace quindle::testing

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fputs("usage: win32_installer_tests INSTALLER\n", stderr);
    return 2;
  }
  quindle::testing::g_installer = argv[1];
  return RUN_ALL_TESTS();
}
