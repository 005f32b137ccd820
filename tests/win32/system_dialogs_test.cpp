// The window with the system's own open dialog and message boxes, answered as a user answers
// them: a thread finds each dialog when it shows, reads it, and sends it keys.

#include <string>
#include <vector>

#include "common/utf16_text.h"
#include "tests/win32/window_fixture.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"

// The system's dialogs; after the headers above, as it includes <windows.h>.
#include "tests/win32/system_dialogs.h"

namespace quindle::testing {
namespace {

class SystemDialogsTest : public ::testing::Test {
 protected:
  SystemFileDialog files;
  SystemMessageBoxes boxes;
  WindowFixture fixture{files, boxes};
};

// A package of a name outside Windows-1252 is chosen in the open dialog, its header shows in a
// message box, and the window lists its cut-scenes; its table is then saved under a name typed
// without an extension, and a cancelled export writes nothing.
TEST_F(SystemDialogsTest, APackageIsOpenedShownAndSaved) {
  fixture.UseSampleObjectIds();
  const std::filesystem::path folder = fixture.data / L"\u03a9mega \u4e2d";
  std::filesystem::create_directory(folder);
  const std::filesystem::path package = folder / "cutseq.pak";
  WriteFileBytes(package, PackageOf(SampleTable(), 9));

  OpenDialogView opened;
  MessageBoxView header;
  DialogScript startUp({[&](HWND dialog) {
                          opened = ReadOpenDialog(dialog);
                          EXPECT_TRUE(TypeFileNameAndEnter(dialog, package.wstring()));
                        },
                        [&](HWND box) {
                          header = ReadMessageBox(box);
                          PressEnter(box);
                        }});
  EXPECT_EQ(fixture.logic->Form_Load(), LoadOutcome::Shown);
  EXPECT_EQ(startUp.Finish(), "");

  EXPECT_TRUE(opened.isOpenDialog);
  EXPECT_EQ(opened.filterChoices,
            (std::vector<std::wstring>{L"Orvane4 CutScene Data", L"Orvane5 CutScene Data"}));
  EXPECT_EQ(opened.chosenFilter, 0);
  EXPECT_EQ(opened.fileName, L"");
  EXPECT_EQ(header.title, L"Quindle");
  EXPECT_EQ(header.text, L"Cutseq.bin\n\\0\\0Q<b>\\x81\\n");
  EXPECT_EQ(header.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(header.showsIcon);
  EXPECT_EQ(fixture.logic->tableFilePath(), fixture.program / "CutSeq.bin.tmp");
  EXPECT_EQ(Rows(fixture.control(Control::CutSceneList)).size(), 30u);

  const std::filesystem::path exported = folder / "plain";
  OpenDialogView exportDialog;
  DialogScript save({[&](HWND dialog) {
    exportDialog = ReadOpenDialog(dialog);
    EXPECT_TRUE(TypeFileNameAndEnter(dialog, exported.wstring()));
  }});
  ::SendMessageW(fixture.control(Control::SaveOrvane5), BM_CLICK, 0, 0);
  EXPECT_EQ(save.Finish(), "");
  EXPECT_EQ(exportDialog.filterChoices, std::vector<std::wstring>{L"Orvane5 Cutscenes"});
  EXPECT_EQ(exportDialog.fileName, L"");
  const Bytes table = SampleTable();
  EXPECT_EQ(ReadFileBytes(exported), std::string(table.begin(), table.end()));

  std::filesystem::remove(exported);
  DialogScript cancel({[](HWND dialog) { PressEscape(dialog); }});
  ::SendMessageW(fixture.control(Control::SaveOrvane5), BM_CLICK, 0, 0);
  EXPECT_EQ(cancel.Finish(), "");
  EXPECT_FALSE(std::filesystem::exists(exported));
}

TEST_F(SystemDialogsTest, CancellingTheOpenDialogEndsTheStartUp) {
  fixture.UseSampleObjectIds();
  DialogScript script({[](HWND dialog) { PressEscape(dialog); }});
  EXPECT_EQ(fixture.logic->Form_Load(), LoadOutcome::Cancelled);
  EXPECT_EQ(script.Finish(), "");
  EXPECT_FALSE(::IsWindowVisible(fixture.window->handle()));
}

// A start-up failure shows the logic's message in the system's message box, before the window.
TEST_F(SystemDialogsTest, AStartUpFailureIsShownInAMessageBox) {
  MessageBoxView shown;
  DialogScript script({[&](HWND box) {
    shown = ReadMessageBox(box);
    PressEnter(box);
  }});
  EXPECT_EQ(fixture.logic->Form_Load(), LoadOutcome::Failed);
  EXPECT_EQ(script.Finish(), "");
  EXPECT_EQ(shown.title, L"Mirefold error");
  EXPECT_EQ(shown.text, L"LoadObjectIDs -> Can't find Orvane4Objects.dat");
  EXPECT_EQ(shown.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(shown.showsIcon);
  EXPECT_FALSE(::IsWindowVisible(fixture.window->handle()));
}

}  // namespace
}  // namespace quindle::testing
