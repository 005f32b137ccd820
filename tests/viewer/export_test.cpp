// "Save As Orvane5": the unpacked table copied into a file the user names, and what happens when
// that file cannot be written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// One description and one pattern around a single bar: ParseFilterList would make one entry of it,
// with the pattern cutseq.bin.
constexpr const char* kExportFilter = "Orvane5 Cutscenes|cutseq.bin";

// The order in each test is OpenPackage first, then Save as often as needed. Both use fatal
// assertions, and a failed one leaves only the helper: the test that called it runs on.
class Export : public ::testing::Test {
 protected:
  // Opens a package of the sample table that declares its length + extraDeclaredBytes.
  void OpenPackage(int extraDeclaredBytes = 0) {
    fixture_.UseSampleObjectIds();
    // What every export must hold: the table's bytes, then one zero byte for each extra byte
    // declared. The package itself packs the table alone, so with extra bytes its declared size
    // exceeds what is packed in it.
    unpacked_ = AsText(SampleTable()) + std::string(extraDeclaredBytes, '\0');
    const auto declared = static_cast<std::int32_t>(unpacked_.size());
    // The answer is queued before Form_Load, because the recording front end fails the test when a
    // file dialog finds no answer waiting.
    fixture_.frontEnd.Answer(
        fixture_.WriteData("cutseq.pak", WithDeclaredSize(PackageOf(SampleTable(), 9), declared)));
    ASSERT_EQ(fixture_.logic.Form_Load(), LoadOutcome::Shown);
  }

  // Presses the button with the dialog answering name (none cancels); checks what the dialog was
  // given.
  void Save(const std::optional<fs::path>& name) {
    // Each press needs one queued answer, and cancelling is an answer too: Cancel queues an empty
    // one.
    if (name) {
      fixture_.frontEnd.Answer(*name);
    } else {
      fixture_.frontEnd.Cancel();
    }
    // Counting before the press proves that this press opened exactly one dialog. The ASSERT below
    // also guarantees that back() has a dialog to return.
    const std::size_t shownBefore = fixture_.frontEnd.dialogs().size();
    fixture_.logic.SaveOrvane5_Click();
    ASSERT_EQ(fixture_.frontEnd.dialogs().size(), shownBefore + 1);
    EXPECT_EQ(fixture_.frontEnd.dialogs().back().filter, kExportFilter);
    // The dialog is given no proposed name, whatever the opened package is called.
    EXPECT_TRUE(fixture_.frontEnd.dialogs().back().initialName.empty());
  }

  std::size_t messageCount() const { return fixture_.frontEnd.messages().size(); }

  ViewerFixture fixture_;
  // Set by OpenPackage and empty until then, so a test must open a package before it compares an
  // export with this.
  std::string unpacked_;
};

TEST_F(Export, CopiesTheUnpackedTableByteForByte) {
  OpenPackage();
  const fs::path destination = fixture_.data / "cutseq.bin";
  const std::size_t messagesBefore = messageCount();
  // No file, a file of 3 bytes and one of 20000. An export has to replace the whole content: bytes
  // left over from a longer old file would make the comparison fail.
  const std::optional<std::string> oldContents[] = {std::nullopt, "old", std::string(20000, 'x')};
  for (const auto& oldContent : oldContents) {
    SCOPED_TRACE(oldContent ? oldContent->size() : -1);
    if (oldContent) WriteFileBytes(destination, *oldContent);
    Save(destination);
    EXPECT_EQ(ReadFileBytes(destination), unpacked_);
  }
  // A successful export is silent; one message over the three saves would break this.
  EXPECT_EQ(messageCount(), messagesBefore);
  // The whole listing is compared, so a temporary file left beside the export would fail the test
  // as surely as a missing one.
  EXPECT_EQ(FolderEntries(fixture_.data.path()),
            (std::vector<std::string>{"Orvane4Objects.dat", "cutseq.bin", "cutseq.pak"}));
}

TEST_F(Export, WritesTheDeclaredLengthAndANameWithoutExtensionAsTyped) {
  // The package declares 16 bytes more than the table has, and the export must carry them as
  // zeros.
  OpenPackage(16);
  Save(fixture_.data / "plain");
  EXPECT_EQ(ReadFileBytes(fixture_.data / "plain"), unpacked_);
  EXPECT_EQ(unpacked_.size(), SampleTable().size() + 16);
  EXPECT_EQ(FolderEntries(fixture_.data.path()),
            (std::vector<std::string>{"Orvane4Objects.dat", "cutseq.pak", "plain"}));
}

// The first export must leave the unpacked table as it was, or the second file would differ.
TEST_F(Export, TwoExportsWriteTheSame) {
  OpenPackage();
  Save(fixture_.data / "first.bin");
  Save(fixture_.data / "second.bin");
  EXPECT_EQ(ReadFileBytes(fixture_.data / "first.bin"), unpacked_);
  EXPECT_EQ(ReadFileBytes(fixture_.data / "second.bin"), unpacked_);
}

TEST_F(Export, CancelWritesNothingAndTheNextPressAsksAgain) {
  OpenPackage();
  // Both folders are listed before the presses, so a file that a cancelled export left in either
  // one would show.
  const auto dataBefore = FolderEntries(fixture_.data.path());
  const auto programBefore = FolderEntries(fixture_.program.path());
  const std::size_t messagesBefore = messageCount();

  // Save itself checks that one more dialog appeared, so the second call proves that a cancelled
  // press does not stop the next one from asking.
  Save(std::nullopt);
  Save(std::nullopt);
  EXPECT_EQ(FolderEntries(fixture_.data.path()), dataBefore);
  EXPECT_EQ(FolderEntries(fixture_.program.path()), programBefore);
  EXPECT_EQ(messageCount(), messagesBefore);
}

// A destination that cannot be written stays as it was; the message names it and the reason, and
// the window goes on working.
TEST_F(Export, UnwritableDestinationIsReported) {
  OpenPackage();
  const fs::path folder = fixture_.data / "cutseq.bin";
  // A folder takes the destination's own name. The file put inside it shows whether a failed
  // export removed or emptied the folder.
  fs::create_directory(folder);
  WriteFileBytes(folder / "inside", "kept");
  const fs::path inMissingFolder = fixture_.data / "missing" / "cutseq.bin";
  const struct {
    fs::path destination;
    const char* reason;
  } cases[] = {{folder, "it is a folder, not a file"}, {inMissingFolder, "no such file or folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::size_t messagesBefore = messageCount();
    Save(c.destination);
    // Exactly one message for each failure, and the ASSERT keeps back() from being called on an
    // empty list.
    ASSERT_EQ(messageCount(), messagesBefore + 1);
    const auto& message = fixture_.frontEnd.messages().back();
    EXPECT_EQ(message.text, "The table was not saved.\n\ncannot write " + c.destination.string() +
                                ": " + c.reason);
    EXPECT_EQ(message.title, "Quindle");
    // The front end noted this at the moment the message was shown, so it holds for the failure
    // itself and not just for the end of the test.
    EXPECT_TRUE(message.windowShown);
  }
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadFileBytes(folder / "inside"), "kept");
  // The missing parent folder must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(inMissingFolder.parent_path()));

  // A normal export after two failed ones, to show that neither left the logic stuck.
  Save(fixture_.data / "after.bin");
  EXPECT_EQ(ReadFileBytes(fixture_.data / "after.bin"), unpacked_);
}

TEST_F(Export, ReadOnlyDestinationIsReportedAndKept) {
  OpenPackage();
  const fs::path destination = fixture_.data / "cutseq.bin";
  WriteFileBytes(destination, "read-only content");
  fs::permissions(destination,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Queued here and not through Save, because outside Windows the press has to run inside the
  // child process, which starts with a copy of this queue.
  fixture_.frontEnd.Answer(destination);
#ifdef _WIN32
  fixture_.logic.SaveOrvane5_Click();
  ASSERT_FALSE(fixture_.frontEnd.messages().empty());
  EXPECT_EQ(fixture_.frontEnd.messages().back().text,
            "The table was not saved.\n\ncannot write " + destination.string() + ": access denied");
#else
  // Root may write any file, so the press runs as an unprivileged user in a child process.
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        const std::size_t before = messageCount();
        fixture_.logic.SaveOrvane5_Click();
        const bool reported =
            messageCount() == before + 1 && fixture_.frontEnd.messages().back().text ==
                                                "The table was not saved.\n\ncannot write " +
                                                    destination.string() + ": access denied";
        std::exit(reported && ReadFileBytes(destination) == "read-only content" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
  // The child's messages and counts never reach this process, hence its exit code: 0 when reported
  // and kept, 1 when not, 2 when the privileges could not be dropped. The file on disk is common
  // to both, so it is checked again here.
  EXPECT_EQ(ReadFileBytes(destination), "read-only content");
}

// For a plain table the button is never shown, and a press that a front end forwards anyway
// asks for nothing.
TEST(ExportOfAPlainTable, IsNotOffered) {
  ViewerFixture fixture;
  fixture.AnswerWithSampleTable(false);
  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  // The front end logs each file dialog and message among its calls, so an unchanged count means
  // that the press asked for nothing and reported nothing.
  const std::size_t calls = fixture.frontEnd.calls().size();
  fixture.logic.SaveOrvane5_Click();
  EXPECT_EQ(fixture.frontEnd.calls().size(), calls);
  EXPECT_FALSE(fixture.frontEnd.shown(Control::SaveOrvane5));
}

}  // namespace
}  // namespace quindle::testing
