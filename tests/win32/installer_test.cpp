// The installer, run silently in a Wine prefix made for this test:
//
//   win32_installer_tests INSTALLER
//
// It refuses an object-ID file that its page refuses, and removes again what it copied where a
// later step fails, so that either way nothing is installed. It installs the programs, the
// README and the licences under Program Files with a Start-menu entry that starts in the
// object-ID file's folder, an "Open with" entry, the programs' folder on the PATH and an entry
// in the list of installed programs, stores the object-ID file given on its command line and the
// default folders as the viewer's first start writes them; the installed viewer then opens a
// package; the uninstaller removes what the installer put in place and leaves the user's own
// files and the settings. The tests run in this order, on one prefix.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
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
#include <shobjidl.h>

#include "tests/win32/viewer_process.h"

// Stores a REG_EXPAND_SZ value below HKEY_LOCAL_MACHINE (64-bit view); outside the project's
// namespace, which has an HKEY of its own.
static bool SetMachineExpandText(const std::wstring& key, const wchar_t* name,
                                 const std::wstring& text) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                      &opened) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      ::RegSetValueExW(opened, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(opened);
  return status == ERROR_SUCCESS;
}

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
const std::wstring kOpenWithKey = L"Software\\Classes\\Applications\\quindle.exe";
const std::wstring kEnvironmentKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

fs::path InstalledFolder() { return KnownFolder(FOLDERID_ProgramFiles) / "Quindle"; }
fs::path Shortcut() { return KnownFolder(FOLDERID_CommonPrograms) / "Quindle.lnk"; }

// A REG_SZ or REG_EXPAND_SZ value's text, without its terminating zero.
std::optional<std::wstring> MachineText(const std::wstring& key, const std::wstring& name) {
  const auto value = MachineValue(key, name);
  if (!value) return std::nullopt;
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::copy(value->data.begin(), value->data.begin() + text.size() * sizeof(wchar_t),
            reinterpret_cast<BYTE*>(text.data()));
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::wstring SystemPath() { return MachineText(kEnvironmentKey, L"Path").value_or(L""); }

// The PATH's entries, split at each ";".
std::vector<std::wstring> PathEntries(const std::wstring& path) {
  std::vector<std::wstring> entries(1);
  for (const wchar_t c : path) {
    if (c == L';') {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

// The folder that a shell link starts its program in, as the link stores it.
std::wstring WorkingFolderOf(const fs::path& link) {
  std::wstring folder;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
    return L"(no shell link object)";
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = {};
      if (SUCCEEDED(shellLink->GetWorkingDirectory(text, MAX_PATH))) folder = text;
    }
    file->Release();
  }
  shellLink->Release();
  return folder;
}

// Nothing of the installer's is in place: no program folder, Start-menu entry, "Open with" or
// uninstall entry, and the PATH is as it was.
void ExpectNothingInstalled(const std::wstring& pathBefore) {
  EXPECT_FALSE(fs::exists(InstalledFolder()));
  EXPECT_FALSE(fs::exists(Shortcut()));
  EXPECT_FALSE(MachineValue(kUninstallKey, L"DisplayName"));
  EXPECT_FALSE(MachineValue(kOpenWithKey + L"\\shell\\open\\command", L""));
  EXPECT_EQ(fs::path(SystemPath()).string(), fs::path(pathBefore).string());
}

// A refused object-ID file leaves nothing behind, whether the installer refuses it before it
// copies anything (a path to no file or to a folder, as its page does) or after (a path that
// the viewer could not read back, which cutseq refuses to store).
TEST(Installer, RefusesWhatItsPageRefusesAndLeavesNothingAfterAFailure) {
  ASSERT_TRUE(fs::exists(g_installer)) << g_installer.string();
  ASSERT_FALSE(fs::exists(InstalledFolder())) << "the prefix is not new";
  TempDir data;
  const fs::path outsideCodePage = data / L"\u540d\u524d.dat";
  WriteFileBytes(outsideCodePage, SampleObjectIdFile());
  const std::wstring pathBefore = SystemPath();
  const struct {
    const char* what;
    std::wstring objects;
    DWORD status;
  } cases[] = {
      {"a path to no file", L"C:\\nothere\\x.dat", 2},
      {"a folder", data.path().wstring(), 2},
      {"an empty path", L"", 2},
      {"a name outside Windows-1252", outsideCodePage.wstring(), 1},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(RunAndWait(g_installer, L"/S /OBJECTS=\"" + refused.objects + L"\""), refused.status);
    ExpectNothingInstalled(pathBefore);
    EXPECT_FALSE(MachineValue(L"Software\\Osmarin", L"OrvaneObjIDFile"));
  }
  // Without /OBJECTS, and none stored.
  EXPECT_EQ(RunAndWait(g_installer, L"/S"), 2u);
  ExpectNothingInstalled(pathBefore);
}

TEST(Installer, InstallsSilentlyTheViewerRunsAndTheUninstallerRemovesIt) {
  ASSERT_TRUE(fs::exists(g_installer)) << g_installer.string();
  TempDir data;
  const fs::path objects = data / kObjectIdFileName;
  WriteFileBytes(objects, SampleObjectIdFile());
  const fs::path package = data / "cutseq.pak";
  WriteFileBytes(package, PackageOf(SampleTable(), 9));

  const std::wstring pathBefore = SystemPath();

  ASSERT_EQ(RunAndWait(g_installer, L"/S /OBJECTS=\"" + objects.wstring() + L"\""), 0u);

  const fs::path installed = InstalledFolder();
  for (const char* file : {"quindle.exe", "cutseq.exe", "README.txt", "Uninstall.exe",
                           "licences/zlib.txt", "licences/DejaVu-fonts.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(installed / file)) << file;
  }
  const fs::path shortcut = Shortcut();
  EXPECT_TRUE(fs::is_regular_file(shortcut));
  // The viewer's first open dialog shows the game's data.
  EXPECT_EQ(fs::path(WorkingFolderOf(shortcut)).string(), data.path().string());

  // "Open with" offers the viewer for both kinds of file; no type's own key names it.
  const auto command = MachineText(kOpenWithKey + L"\\shell\\open\\command", L"");
  ASSERT_TRUE(command);
  EXPECT_EQ(fs::path(*command).string(),
            fs::path(L"\"" + (installed / "quindle.exe").wstring() + L"\" \"%1\"").string());
  for (const wchar_t* type : {L".pak", L".bin"}) {
    EXPECT_TRUE(MachineValue(kOpenWithKey + L"\\SupportedTypes", type)) << fs::path(type).string();
    EXPECT_FALSE(MachineValue(std::wstring(L"Software\\Classes\\") + type, L""))
        << fs::path(type).string();
  }

  // The programs' folder is added at the PATH's end, once, and the rest stays.
  std::vector<std::wstring> expectedPath = PathEntries(pathBefore);
  expectedPath.push_back(installed.wstring());
  EXPECT_EQ(PathEntries(SystemPath()), expectedPath);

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
  // A second window's scratch file, as a second viewer that opened a package leaves it.
  WriteFileBytes(installed / "CutSeq.bin.2.tmp", std::string("table"));
  EXPECT_EQ(RunAndWait(installed / "Uninstall.exe", L"/S"), 0u);
  // The uninstaller goes on from a copy of itself, which removes the original.
  EXPECT_TRUE(Eventually([&] { return !fs::exists(installed / "Uninstall.exe"); }));
  EXPECT_TRUE(Eventually([&] { return !MachineValue(kUninstallKey, L"DisplayName"); }));
  for (const char* file : {"quindle.exe", "cutseq.exe", "README.txt", "CutSeq.bin.tmp",
                           "CutSeq.bin.2.tmp", "licences"}) {
    EXPECT_FALSE(fs::exists(installed / file)) << file;
  }
  EXPECT_FALSE(fs::exists(shortcut));
  EXPECT_FALSE(MachineValue(kOpenWithKey + L"\\shell\\open\\command", L""));
  EXPECT_EQ(fs::path(SystemPath()).string(), fs::path(pathBefore).string());
  EXPECT_EQ(ReadFileBytes(notes), "mine");
  EXPECT_TRUE(MachineValue(L"Software\\Osmarin", L"OrvaneObjIDFile")) << "the settings stay";
  fs::remove_all(installed);
}

// With /NOPATH the PATH stays as it is; where the folder is on the PATH already the install
// adds it no second time, and the uninstall leaves the entry that it did not add.
TEST(Installer, LeavesThePathAloneWhenAskedOrWhereTheFolderIsOnItAlready) {
  TempDir data;
  const fs::path objects = data / kObjectIdFileName;
  WriteFileBytes(objects, SampleObjectIdFile());
  const std::wstring pathBefore = SystemPath();
  const std::wstring arguments = L"/S /OBJECTS=\"" + objects.wstring() + L"\"";

  ASSERT_EQ(RunAndWait(g_installer, arguments + L" /NOPATH"), 0u);
  EXPECT_EQ(fs::path(SystemPath()).string(), fs::path(pathBefore).string());
  ASSERT_EQ(RunAndWait(InstalledFolder() / "Uninstall.exe", L"/S"), 0u);
  EXPECT_TRUE(Eventually([&] { return !MachineValue(kUninstallKey, L"DisplayName"); }));

  // The user's own entry, in other letters and with a closing backslash.
  std::wstring own = InstalledFolder().wstring() + L"\\";
  std::transform(own.begin(), own.end(), own.begin(), ::towupper);
  const std::wstring withOwn = pathBefore + L";" + own;
  ASSERT_TRUE(SetMachineExpandText(kEnvironmentKey, L"Path", withOwn));

  ASSERT_EQ(RunAndWait(g_installer, arguments), 0u);
  EXPECT_EQ(fs::path(SystemPath()).string(), fs::path(withOwn).string());
  ASSERT_EQ(RunAndWait(InstalledFolder() / "Uninstall.exe", L"/S"), 0u);
  EXPECT_TRUE(Eventually([&] { return !MachineValue(kUninstallKey, L"DisplayName"); }));
  EXPECT_EQ(fs::path(SystemPath()).string(), fs::path(withOwn).string());
}

}  // namespace
}  // namespace quindle::testing

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The shell's links are read through its objects.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (argc != 2) {
    std::fputs("usage: win32_installer_tests INSTALLER\n", stderr);
    return 2;
  }
  quindle::testing::g_installer = argv[1];
  return RUN_ALL_TESTS();
}
