// quindle.exe itself, started as a user starts it, with its settings in the system's registry:
// its exit statuses, what its first start writes there, the window it shows and the resources
// it carries. The program is copied into a folder of the test's own, where it puts its scratch
// file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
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

  struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  static std::optional<Value> Read(const wchar_t* key, const wchar_t* name) {
    Value value;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, name,
                       RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY | RRF_NOEXPAND, &value.type, nullptr,
                       &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    value.data.resize(size);
    ::RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY | RRF_NOEXPAND,
                   &value.type, value.data.data(), &size);
    value.data.resize(size);
    return value;
  }

 private:
  static void Remove() {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Osmarin\\Kestrova");
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kFolderSettingsKey, KEY_WOW64_64KEY, 0);
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_64KEY, 0);
  }
};

// The text as the registry keeps a REG_SZ value written without its terminating zero.
std::vector<BYTE> StoredText(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t));
}

}  // namespace

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The program, started from a copy in a folder of the test's own.
class ViewerProcess {
 public:
  explicit ViewerProcess(const TempDir& folder) : program_(folder / "quindle.exe") {
    fs::copy_file(fs::path(QUINDLE_VIEWER_PATH), program_);
    std::wstring commandLine = L"\"" + program_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(program_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, folder.path().c_str(), &startup, &process_) != 0;
    if (started_) ::CloseHandle(process_.hThread);
  }
  ~ViewerProcess() {
    if (!started_) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 99);  // a test that failed half-way
    }
    ::CloseHandle(process_.hProcess);
  }

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  const fs::path& program() const { return program_; }

  // The exit status once the program has ended, or none when it still runs after wait.
  std::optional<DWORD> ExitStatus(DWORD wait = 20000) const {
    if (::WaitForSingleObject(process_.hProcess, wait) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    ::GetExitCodeProcess(process_.hProcess, &status);
    return status;
  }

  // The program's window, once it shows.
  HWND Window() const {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      HWND window = nullptr;
      while ((window = ::FindWindowExW(nullptr, window, L"Quindle_Frm", nullptr)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == id() && ::IsWindowVisible(window)) return window;
      }
      ::Sleep(20);
    }
    return nullptr;
  }

 private:
  fs::path program_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

std::vector<std::wstring> Rows(HWND list) {
  std::vector<std::wstring> rows;
  const auto count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    rows.push_back(text);
  }
  return rows;
}

class ProgramTest : public ::testing::Test {
 protected:
  void UseSampleObjectIds() {
    const fs::path file = data / kObjectIdFileName;
    WriteFileBytes(file, SampleObjectIdFile());
    settings.SetObjectIdFile(file);
  }

  TempDir folder;
  TempDir data;
  ViewerSettings settings;
};

// A first start writes the six folder defaults, each as its three characters with no
// terminating zero, and a cancelled dialog then ends the program with status 0 and no window.
TEST_F(ProgramTest, ACancelledStartEndsWithStatusZeroAfterWritingTheDefaults) {
  UseSampleObjectIds();
  ViewerProcess viewer(folder);
  ASSERT_TRUE(viewer.started());
  const std::optional<HWND> dialog = WaitForDialog(viewer.id());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(ReadOpenDialog(*dialog).isOpenDialog);
  PressEscape(*dialog);
  EXPECT_EQ(viewer.ExitStatus(), 0u);

  for (const wchar_t* name : {L"DestWADFolder", L"SourceWADFolder", L"ObjectsFolder",
                              L"TextureFolder", L"LevelFolder", L"Orvane5Folder"}) {
    const auto value = ViewerSettings::Read(kFolderSettingsKey, name);
    ASSERT_TRUE(value) << fs::path(name).string();
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    const std::wstring text = std::wstring(name) == L"Orvane5Folder" ? L"D:\\" : L"C:\\";
    EXPECT_EQ(value->data, StoredText(text)) << fs::path(name).string();
  }
  EXPECT_FALSE(fs::exists(folder / "CutSeq.bin.tmp"));
}

TEST_F(ProgramTest, AStartUpFailureEndsWithStatusOne) {
  settings.SetObjectIdFile(data / "missing.dat");
  ViewerProcess viewer(folder);
  ASSERT_TRUE(viewer.started());
  const std::optional<HWND> box = WaitForDialog(viewer.id());
  ASSERT_TRUE(box);
  const MessageBoxView shown = ReadMessageBox(*box);
  EXPECT_EQ(shown.title, L"Mirefold error");
  EXPECT_EQ(shown.text, L"LoadObjectIDs -> Can't find Orvane4Objects.dat");
  PressEnter(*box);
  EXPECT_EQ(viewer.ExitStatus(), 1u);
}

// The package is chosen, its rows are listed in the program's window, the scratch file lands
// beside the program, and closing the window ends the program with status 0.
TEST_F(ProgramTest, AClosedWindowEndsWithStatusZero) {
  UseSampleObjectIds();
  const fs::path package = data / "cutseq.pak";
  WriteFileBytes(package, PackageOf(SampleTable(), 9));
  ViewerProcess viewer(folder);
  ASSERT_TRUE(viewer.started());
  const std::optional<HWND> dialog = WaitForDialog(viewer.id());
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(TypeFileNameAndEnter(*dialog, package.wstring()));
  ASSERT_TRUE(WaitUntilClosed(*dialog));
  const std::optional<HWND> header = WaitForDialog(viewer.id(), *dialog);
  ASSERT_TRUE(header);
  EXPECT_EQ(ReadMessageBox(*header).text, L"Cutseq.bin\n\\0\\0Q<b>\\x81\\n");
  PressEnter(*header);

  HWND window = viewer.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window), L"Cutseq editor");
  HWND cutScenes = ::FindWindowExW(window, nullptr, L"ListBox", nullptr);
  ASSERT_NE(cutScenes, nullptr);
  const std::vector<std::wstring> rows = Rows(cutScenes);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], L"CutScene 1");
  EXPECT_EQ(rows[1], L"Empty");
  EXPECT_EQ(rows[29], L"CutScene 30");
  const Bytes table = SampleTable();
  EXPECT_EQ(ReadFileBytes(folder / "CutSeq.bin.tmp"), std::string(table.begin(), table.end()));

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.ExitStatus(), 0u);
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
