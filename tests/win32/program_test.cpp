// quindle.exe itself, started as a user starts it, with its settings in the system's registry:
// its exit statuses, what its first start writes there, the window it shows and the resources
// it carries. The program is copied into a folder of the test's own, where it puts its scratch
// file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

class ProgramTest : public ::testing::Test {
 protected:
  void UseSampleObjectIds() {
    const fs::path file = data / kObjectIdFileName;
    WriteFileBytes(file, SampleObjectIdFile());
    settings.SetObjectIdFile(file);
  }

  // The program, copied into the test's folder and started there.
  std::unique_ptr<ViewerProcess> Start() {
    const fs::path program = folder / "quindle.exe";
    fs::copy_file(fs::path(QUINDLE_VIEWER_PATH), program);
    return std::make_unique<ViewerProcess>(program, folder.path());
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
  const auto second = std::make_unique<ViewerProcess>(folder / "quindle.exe", folder.path());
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
