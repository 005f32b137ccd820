// The start-up sequence against a recording front end: what it reads, writes and shows, in which
// order, and how it ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/little_endian.h"
#include "tests/viewer/viewer_fixture.h"
#include "testsupport/objectid_builder.h"
#include "view/version_text.h"
#include "viewer/command_line.h"
#include "viewer/scratch_file.h"

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// Descriptions and patterns alternate between the bars, so this makes two filters, the package
// first and the plain table second.
constexpr const char* kOpenFilter =
    "Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin";

// The path as a message names it, for the tests' own folders, whose names are plain ASCII.
std::string Named(const fs::path& path) { return path.string(); }

TEST(ExitStatus, OnlyAFailedStartUpEndsWithOne) {
  // Cancelling is a normal end, so a script that starts the program sees 0 for it and 1 for a
  // failure.
  EXPECT_EQ(ExitStatusOf(LoadOutcome::Shown), 0);
  EXPECT_EQ(ExitStatusOf(LoadOutcome::Cancelled), 0);
  EXPECT_EQ(ExitStatusOf(LoadOutcome::Failed), 1);
}

TEST(StartUp, CancelEndsWithoutShowingOrWriting) {
  ViewerFixture fixture;
  fixture.UseSampleObjectIds();
  fixture.frontEnd.Cancel();
  // Taken after the object IDs are set up, so a difference later can come from Form_Load alone.
  const auto dataBefore = FolderEntries(fixture.data.path());

  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Cancelled);
  EXPECT_FALSE(fixture.frontEnd.shown(Control::Quindle_Frm));
  EXPECT_TRUE(fixture.frontEnd.messages().empty());
  // The whole list is compared: a message, rows or a shown window after the cancelled dialog would
  // each add an entry.
  EXPECT_EQ(fixture.frontEnd.calls(), std::vector<std::string>{"AskForFile"});
  ASSERT_EQ(fixture.frontEnd.dialogs().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.dialogs()[0].filter, kOpenFilter);
  // The dialog opens with no file name suggested.
  EXPECT_TRUE(fixture.frontEnd.dialogs()[0].initialName.empty());
  EXPECT_EQ(FolderEntries(fixture.data.path()), dataBefore);
  EXPECT_TRUE(FolderEntries(fixture.program.path()).empty());
  EXPECT_FALSE(fixture.logic.tableFileIsOpen());
}

TEST(StartUp, PlainTableListsEveryCutSceneAfterTheHeaderMessage) {
  ViewerFixture fixture;
  fixture.UseSampleObjectIds();
  const fs::path file = fixture.WriteData("cutseq.bin", SampleTable());
  const fs::path scratch = fixture.program / kScratchFileName;
  // A plain table needs no unpacking. This old content would be lost if the start-up touched the
  // scratch file all the same.
  WriteFileBytes(scratch, "scratch of an earlier run");
  fixture.frontEnd.Answer(file);

  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  // A plain table counts as version 5 and lists 44 cut-scenes; a package counts as version 4 and
  // lists 30.
  EXPECT_EQ(fixture.logic.gameVersion(), 5);
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(44));
  EXPECT_TRUE(fixture.frontEnd.rows(Control::Actors).empty());
  EXPECT_FALSE(fixture.frontEnd.shown(Control::SaveOrvane5));
  EXPECT_FALSE(fixture.frontEnd.enabled(Control::SaveOrvane5));
  // These captions are still the layout's own: the list of calls below holds no SetCaption.
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumItems), "0 items");
  EXPECT_EQ(fixture.frontEnd.caption(Control::FrameOffset), "FrameOffset 0");

  // The header message, before the window shows; its controls appear escaped and markup as it is.
  ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
  const auto& header = fixture.frontEnd.messages()[0];
  // The sample header's eight bytes are two zeros, Q, <, b, >, 0x81 and a line feed. The zeros,
  // 0x81 and the line feed become escapes, and the four others stay as they are.
  EXPECT_EQ(header.text, "Cutseq.bin\n\\0\\0Q<b>\\x81\\n");
  EXPECT_EQ(header.title, "Quindle");
  EXPECT_FALSE(header.windowShown);
  EXPECT_EQ(fixture.frontEnd.calls(),
            (std::vector<std::string>{"AskForFile", "ShowMessage Quindle", "SetRows CutSceneList",
                                      "ShowWindow"}));

  EXPECT_TRUE(fixture.logic.tableFileIsOpen());
  // The chosen file itself stays open as the table, with no copy made, so the next check matters:
  // opening must not change its bytes.
  EXPECT_EQ(fixture.logic.tableFilePath(), file);
  EXPECT_EQ(ReadFileBytes(file), AsText(SampleTable()));
  EXPECT_EQ(ReadFileBytes(scratch), "scratch of an earlier run");
}

TEST(StartUp, PackageIsUnpackedIntoTheScratchFile) {
  struct Case {
    const char* name;
    // Added to the table's true length to make the size that the package declares.
    int extraDeclaredBytes;
    int oldScratchLength;  // -1: no scratch file before
  };
  // The old file of 5000 bytes shows whether unpacking cuts a longer file down; without that, a
  // tail of x bytes would follow the table.
  const Case cases[] = {
      {"no scratch file before", 0, -1},
      {"over a longer scratch file", 0, 5000},
      {"declared 16 bytes more than packed", 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture fixture;
    fixture.UseSampleObjectIds();
    const Bytes table = SampleTable();
    // With 0 extra bytes the declared size is the table's own length, so that package is
    // consistent; with 16 it promises more than the compressed data yields.
    const Bytes package = WithDeclaredSize(
        PackageOf(table, 9), static_cast<std::int32_t>(table.size()) + c.extraDeclaredBytes);
    const fs::path file = fixture.WriteData("cutseq.pak", package);
    const fs::path scratch = fixture.program / kScratchFileName;
    if (c.oldScratchLength >= 0) WriteFileBytes(scratch, std::string(c.oldScratchLength, 'x'));
    fixture.frontEnd.Answer(file);

    ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
    EXPECT_EQ(fixture.logic.gameVersion(), 4);
    EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(30));
    EXPECT_TRUE(fixture.frontEnd.shown(Control::SaveOrvane5));
    EXPECT_TRUE(fixture.frontEnd.enabled(Control::SaveOrvane5));
    // The button is ready before the header message; the message still names "Cutseq.bin".
    EXPECT_EQ(
        fixture.frontEnd.calls(),
        (std::vector<std::string>{"AskForFile", "EnableAndShow SaveOrvane5", "ShowMessage Quindle",
                                  "SetRows CutSceneList", "ShowWindow"}));
    ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
    EXPECT_EQ(fixture.frontEnd.messages()[0].text, "Cutseq.bin\n\\0\\0Q<b>\\x81\\n");

    // The scratch file has the declared size: where the data ends 16 bytes early, the rest is
    // zeros and not an error.
    EXPECT_EQ(ReadFileBytes(scratch), AsText(table) + std::string(c.extraDeclaredBytes, '\0'));
    // One name means that unpacking leaves no helper file beside the scratch file.
    EXPECT_EQ(FolderEntries(fixture.program.path()), std::vector<std::string>{kScratchFileName});
    EXPECT_EQ(ReadFileBytes(file), AsText(package));
    // From here on the logic works on the scratch file, while the package on disk keeps its bytes.
    EXPECT_EQ(fixture.logic.tableFilePath(), scratch);
  }
}

TEST(StartUp, UpperCasePakNameIsAPlainTable) {
  ViewerFixture fixture;
  fixture.UseSampleObjectIds();
  // The same kind of name in lower case is unpacked. Here the case of the name differs, so the
  // bytes are read as they are, giving version 5 and 44 rows, and no scratch file appears.
  fixture.frontEnd.Answer(fixture.WriteData("CUTSEQ.PAK", SampleTable()));

  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  EXPECT_EQ(fixture.logic.gameVersion(), 5);
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(44));
  EXPECT_FALSE(fixture.frontEnd.shown(Control::SaveOrvane5));
  EXPECT_TRUE(FolderEntries(fixture.program.path()).empty());
}

TEST(StartUp, TypedNameOfNoFileIsCreatedEmptyAndListsEmptyRows) {
  ViewerFixture fixture;
  fixture.UseSampleObjectIds();
  // Only the path is built here; the file must come from Form_Load.
  const fs::path file = fixture.data / "cutseq.bin";
  fixture.frontEnd.Answer(file);

  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  // Reading past the end of the empty file is no failure: the header comes out as eight zero bytes
  // and the 44 entries as empty ones.
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), std::vector<std::string>(44, "Empty"));
  // Fatal, because the next line indexes the list and would read past its end if it were empty.
  ASSERT_FALSE(fixture.frontEnd.messages().empty());
  EXPECT_EQ(fixture.frontEnd.messages()[0].text, "Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0");
}

// Each case ends the start-up with one message that names the chosen file once, after the header
// message where the header could be read; the window never shows and the status is 1.
TEST(StartUp, UnreadableChoicesEndWithAMessageThatNamesTheFile) {
  // Cut-scene 1 has a record and entry 3 holds -1, so the message has to name the number of the
  // bad entry and not simply the first one.
  TableBuilder negativeOffset;
  negativeOffset.AppendRecord(1, CutSceneRecord{});
  negativeOffset.SetEntry(3, -1);
  struct Case {
    const char* name;
    const char* fileName;
    std::optional<Bytes> content;  // none: no such file; a folder where folder is set
    bool folder;
    // 1 where the file opens and its header is read before the failure, 0 where opening or
    // unpacking already fails.
    int headerMessages;
    std::string headline;
    std::string detail;  // after "<path>"
    // Set for a name of no file: opening creates it, so the package fails as one of 0 bytes and
    // the empty file stays on disk.
    bool leftEmptyBehind;
  };
  const std::string unpack = "The package cannot be unpacked.\n\ncannot unpack ";
  const std::string open = "The cut-scene table cannot be opened.\n\ncannot open ";
  const std::string read = "The cut-scene table cannot be read.\n\n";
  // The headline tells the step and the detail the cause, so a package that is a folder has the
  // unpacking headline followed by "cannot open". In the case with the missing folder nothing is
  // created: opening makes a file, but not the folders above it.
  const Case cases[] = {
      {"missing package", "cutseq.pak", std::nullopt, false, 0, unpack,
       ": the file is only 0 bytes long and holds no compressed data", true},
      {"package without data", "cutseq.pak", Bytes{0x10, 0, 0, 0}, false, 0, unpack,
       ": the file is only 4 bytes long and holds no compressed data", false},
      {"package declaring no bytes", "cutseq.pak", WithDeclaredSize(PackageOf(SampleTable(), 9), 0),
       false, 0, unpack, ": its declared unpacked size is 0 bytes", false},
      {"package declaring a negative size", "cutseq.pak",
       WithDeclaredSize(PackageOf(SampleTable(), 9), -5), false, 0, unpack,
       ": its declared unpacked size is -5 bytes", false},
      {"package that is a folder", "cutseq.pak", std::nullopt, true, 0,
       "The package cannot be unpacked.\n\ncannot open ", ": it is a folder, not a file", false},
      {"table that is a folder", "cutseq.bin", std::nullopt, true, 0, open,
       ": it is a folder, not a file", false},
      {"table in a missing folder", "missing/cutseq.bin", std::nullopt, false, 0, open,
       ": no such file or folder", false},
      {"negative record offset", "cutseq.bin", negativeOffset.bytes(), false, 1, read,
       ": cut-scene 3 has a negative record offset (-1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path chosen = fixture.data / c.fileName;
    // A case with neither content nor folder leaves the path without anything there.
    if (c.content) fixture.WriteData(c.fileName, *c.content);
    if (c.folder) fs::create_directory(chosen);
    fixture.frontEnd.Answer(chosen);

    EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
    EXPECT_FALSE(fixture.frontEnd.shown(Control::Quindle_Frm));
    EXPECT_FALSE(fixture.logic.tableFileIsOpen());
    const auto& messages = fixture.frontEnd.messages();
    // The failure adds one message to those of the header. The check is fatal because the lines
    // below use the first and the last message.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(c.headerMessages + 1));
    if (c.headerMessages == 1) {
      // A search that may start only at 0 makes this a test of the beginning; the header's own
      // bytes are not compared.
      EXPECT_EQ(messages[0].text.rfind("Cutseq.bin\n", 0), 0u);
    }
    // The path stands once, between the headline and the detail, and the comparison of the whole
    // text would catch a second mention.
    EXPECT_EQ(messages.back().text, c.headline + Named(chosen) + c.detail);
    EXPECT_EQ(messages.back().title, "Quindle");
    EXPECT_FALSE(messages.back().windowShown);
    // Holds for the packages too: one that fails to unpack leaves no scratch file, not even an
    // empty one.
    EXPECT_TRUE(FolderEntries(fixture.program.path()).empty());
    if (c.leftEmptyBehind) {
      EXPECT_TRUE(fs::is_regular_file(chosen));
      EXPECT_EQ(fs::file_size(chosen), 0u);
    }
  }
}

// The scratch file holds the unpacked table, but the message names the package the user chose.
TEST(StartUp, NegativeOffsetInAPackageNamesThePackage) {
  Bytes negativeOffset = SampleTable();
  // The header takes 8 bytes and each entry another 8, and cut-scene 3 is at index 2, so its
  // offset lies at 8 + 16 = 24.
  little_endian::PutInt32(negativeOffset, 8 + 8 * 2, -1);  // cut-scene 3's offset
  ViewerFixture fixture;
  fixture.UseSampleObjectIds();
  // The table is packed after the change, so the package itself is sound and unpacks; the bad
  // offset is met when the rows are read.
  const fs::path chosen = fixture.WriteData("cutseq.pak", PackageOf(negativeOffset, 9));
  fixture.frontEnd.Answer(chosen);

  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
  // Two messages: the header, which could be read from the scratch file, and then the failure.
  ASSERT_EQ(fixture.frontEnd.messages().size(), 2u);
  EXPECT_EQ(fixture.frontEnd.messages().back().text,
            "The cut-scene table cannot be read.\n\n" + Named(chosen) +
                ": cut-scene 3 has a negative record offset (-1)");
}

// Paths show as cutseq shows them, and a character that Windows-1252 lacks keeps a mark of its
// own in the single-byte message.
TEST(StartUp, MessagesShowPathsEscapedAndWhole) {
  // The fault is only a means to get a message with a path in it; entry 1 is enough for that.
  TableBuilder negativeOffset;
  negativeOffset.SetEntry(1, -1);
  struct Case {
    const char* folder;  // UTF-8
    const char* shown;   // in the message, Windows-1252
  };
  std::vector<Case> cases = {{"caf\xC3\xA9 \xE4\xB8\xAD", "caf\xE9 \\u{4E2D}"}};
#ifndef _WIN32
  // Windows names hold no control characters, and there the backslash parts the names.
  cases.push_back({"tab\there", "tab\\there"});
  // A backslash within a name is doubled, so a folder called back\slash cannot be mistaken for an
  // escape.
  cases.push_back({"back\\slash", "back\\\\slash"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ViewerFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path folder = fixture.data / PathFromUtf8(c.folder);
    fs::create_directory(folder);
    WriteFileBytes(folder / "cutseq.bin", negativeOffset.bytes());
    fixture.frontEnd.Answer(folder / "cutseq.bin");

    EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
    ASSERT_EQ(fixture.frontEnd.messages().size(), 2u);
    // The message uses the platform's separator, a backslash on Windows. As a separator it stays
    // single, unlike the one within a name above.
    const fs::path separator = fs::path("/").make_preferred();
    EXPECT_EQ(fixture.frontEnd.messages().back().text,
              "The cut-scene table cannot be read.\n\n" + Named(fixture.data.path()) +
                  separator.string() + c.shown + separator.string() +
                  "cutseq.bin: cut-scene 1 has a negative record offset (-1)");
  }
}

// A program folder that takes no new file sends the scratch file to the user's cache folder.
TEST(StartUp, ScratchFileGoesToTheCacheWhereTheProgramFolderIsMissing) {
  TempDir programParent;
  TempDir cache;
  // The path is never made into a folder, neither by the test nor, as the last check shows, by the
  // start-up.
  const fs::path missingProgramFolder = programParent / "gone";
  // Points the cache at a folder of the test, which keeps the user's own cache out of it.
  const ScopedVariable cacheHome(kCacheVariable, cache.path().string().c_str());
  ViewerFixture fixture(missingProgramFolder);
  fixture.AnswerWithSampleTable(true);

  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  EXPECT_EQ(fixture.logic.gameVersion(), 4);
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(30));
  // The scratch file gets a subfolder of its own in the cache, made on the way, and keeps its
  // usual name there.
  EXPECT_EQ(fixture.logic.tableFilePath(), cache / "quindle" / kScratchFileName);
  EXPECT_EQ(ReadFileBytes(cache / "quindle" / kScratchFileName), AsText(SampleTable()));
  EXPECT_FALSE(fs::exists(missingProgramFolder));
}

TEST(StartUp, UnwritableScratchFileEndsWithAMessage) {
  TempDir programParent;
  const fs::path missingProgramFolder = programParent / "gone";
  // Neither the program folder nor the cache folder can be made: the cache lies below a file.
  const fs::path blocked = programParent / "file";
  // With a plain file at this path, a folder below it cannot be made by any user, root included,
  // so the test needs no change of permissions.
  WriteFileBytes(blocked, "not a folder");
  const ScopedVariable cacheHome(kCacheVariable, (blocked / "cache").string().c_str());
  ViewerFixture fixture(missingProgramFolder);
  fixture.UseSampleObjectIds();
  fixture.frontEnd.Answer(fixture.WriteData("cutseq.pak", PackageOf(SampleTable(), 9)));

  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
  EXPECT_FALSE(fixture.frontEnd.shown(Control::Quindle_Frm));
  // A single message, for the scratch file is written before the header is read from it.
  ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
  const std::string prefix =
      "The unpacked table cannot be written to its scratch file.\n\n"
      "cannot write " +
      Named(blocked / "cache" / "quindle" / kScratchFileName) + ": ";
  // The reason after the colon is not compared, since systems report a path below a file with
  // different errors. The prefix still checks that the message names the cache's scratch file, the
  // last place tried.
  EXPECT_EQ(fixture.frontEnd.messages()[0].text.substr(0, prefix.size()), prefix);
  EXPECT_FALSE(fs::exists(missingProgramFolder));
  // The failed attempt leaves no folder behind in either place.
  EXPECT_EQ(FolderEntries(programParent.path()), std::vector<std::string>{"file"});
}

TEST(StartUp, ObjectIdFailuresEndBeforeTheDialog) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", "LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {"path names a folder", "LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {"file cut short", "Error reading Orvane4Objects.dat"},
      {"too many mesh names", "Error reading Orvane4Objects.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture fixture;
    // The case's name also picks its setup. "missing file" matches none of the branches, so its
    // path stays one where nothing was written.
    const std::string name = c.name;
    fs::path objectIds = fixture.data / "objects.dat";
    // A folder exists but is no file, and the start-up reports it with the same words as a missing
    // one.
    if (name == "path names a folder") objectIds = fixture.data.path();
    // The length is given because a plain literal would end at its zero byte and leave a file of
    // one byte.
    if (name == "file cut short") WriteFileBytes(objectIds, std::string("\3\0", 2));
    if (name == "too many mesh names") {
      WriteFileBytes(objectIds, ObjectIdFileBuilder().NameSection({}).Count(82).bytes());
    }
    ASSERT_EQ(StoreObjectIdFilePath(fixture.store, TextFromPath(objectIds)), ERROR_SUCCESS);
    // Taken after the case's own file is written, so the later comparison covers Form_Load alone.
    const auto dataBefore = FolderEntries(fixture.data.path());

    EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
    // The object IDs load before the dialog, so the user is not asked for a file that could not be
    // shown. No answer is queued either: a dialog would fail the test in the front end as well.
    EXPECT_TRUE(fixture.frontEnd.dialogs().empty());
    EXPECT_FALSE(fixture.frontEnd.shown(Control::Quindle_Frm));
    ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
    EXPECT_EQ(fixture.frontEnd.messages()[0].text, c.message);
    // This failure has a title of its own; those about the table or the package use "Quindle".
    EXPECT_EQ(fixture.frontEnd.messages()[0].title, "Mirefold error");
    EXPECT_EQ(FolderEntries(fixture.data.path()), dataBefore);
  }
}

// A store without "OrvaneObjIDFile" gives the path "Err", relative to the current folder, so the
// object-ID file beside the program is not used.
TEST(StartUp, StoreWithoutTheObjectIdFileLooksForErr) {
  ViewerFixture fixture;
  WriteFileBytes(fixture.program / kObjectIdFileName, SampleObjectIdFile());
  // A relative "Err" is looked up here, in a folder without such a file, and not wherever the
  // tests happen to be started.
  const CurrentFolder inData(fixture.data.path());

  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
  EXPECT_EQ(fixture.logic.settings().OrvaneObjIDFile, "Err");
  ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.messages()[0].text, "LoadObjectIDs -> Can't find Orvane4Objects.dat");
  EXPECT_TRUE(fixture.frontEnd.dialogs().empty());
  EXPECT_TRUE(FolderEntries(fixture.data.path()).empty());
  // The settings were loaded first: this first run wrote the folder defaults.
  EXPECT_EQ(StoredValue(fixture.store, "Software\\Osmarin\\Kestrova", "DestWADFolder"), "C:\\");
}

// Where the store takes no change (a standard user's registry), the defaults are not written, and
// the start-up goes on with the object-ID file that the store names.
TEST(StartUp, StoreThatRefusesWritesStillStartsTheWindow) {
  ViewerFixture fixture;
  fixture.AnswerWithSampleTable(false);
  // Comes after the fixture has prepared the store; denied earlier, the path of the object-ID file
  // could not have been stored.
  fixture.store.DenyWrites();

  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  EXPECT_EQ(fixture.logic.settings().DestWADFolder, "Err");
  EXPECT_EQ(StoredValue(fixture.store, "Software\\Osmarin\\Kestrova", "DestWADFolder"),
            "(missing)");
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(44));
}

TEST(StartUp, EmptyObjectIdSettingUsesTheProgramFolder) {
  ViewerFixture fixture;
  WriteFileBytes(fixture.program / kObjectIdFileName, SampleObjectIdFile());
  ASSERT_EQ(StoreObjectIdFilePath(fixture.store, ""), ERROR_SUCCESS);
  // Reaching the dialog already proves that the object IDs were loaded, so the start-up can end
  // here.
  fixture.frontEnd.Cancel();

  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Cancelled);
  EXPECT_TRUE(fixture.frontEnd.messages().empty());
  // The setting is replaced by the full path that was used. It is text, so it is turned back into
  // a path before the comparison.
  EXPECT_EQ(PathFromText(fixture.logic.settings().OrvaneObjIDFile),
            fixture.program / kObjectIdFileName);
}

TEST(StartUp, UnloadClosesTheTableFileAndKeepsTheScratchFile) {
  ViewerFixture fixture;
  fixture.AnswerWithSampleTable(true);
  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  const fs::path scratch = fixture.program / kScratchFileName;
#ifndef _WIN32
  // Counts this process's open descriptors whose link in /proc/self/fd leads to the scratch file.
  // The error arguments keep a descriptor that closes meanwhile from throwing: its link reads as
  // an empty path and does not count.
  const auto openOnScratch = [&scratch] {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
      if (fs::read_symlink(entry.path(), error) == scratch) ++count;
    }
    return count;
  };
  // Exactly one: a handle left over from the unpacking would make it two.
  EXPECT_EQ(openOnScratch(), 1);
#endif
  EXPECT_TRUE(fixture.logic.tableFileIsOpen());

  fixture.logic.Form_Unload();
  EXPECT_FALSE(fixture.logic.tableFileIsOpen());
#ifndef _WIN32
  EXPECT_EQ(openOnScratch(), 0);
#endif
  // Closing the window does not delete the unpacked table; a later run writes over it.
  EXPECT_EQ(ReadFileBytes(scratch), AsText(SampleTable()));
}

}  // namespace
// A file given on the command line takes the open dialog's place, and the start-up goes on as
// after the dialog's choice of that file.
TEST(StartUp, GivenFileIsOpenedAsTheDialogsChoiceWithoutTheDialog) {
  struct Case {
    const char* name;
    const char* fileName;
    bool package;
    // False leaves the path without a file, so that the start-up has to create it.
    bool exists;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"package", "cutseq.pak", true, true, SampleRows(30)},
      {"plain table", "cutseq.bin", false, true, SampleRows(44)},
      {"upper-case .PAK, a plain table", "CUTSEQ.PAK", false, true, SampleRows(44)},
      {"name of no file, created empty", "new.bin", false, false,
       std::vector<std::string>(44, "Empty")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture fixture;
    fixture.UseSampleObjectIds();
    const Bytes content = c.package ? PackageOf(SampleTable(), 9) : SampleTable();
    const fs::path file =
        c.exists ? fixture.WriteData(c.fileName, content) : fixture.data / c.fileName;
    const fs::path scratch = fixture.program / kScratchFileName;

    ASSERT_EQ(fixture.logic.Form_Load(file), LoadOutcome::Shown);
    EXPECT_TRUE(fixture.frontEnd.dialogs().empty());
    std::vector<std::string> calls = {"ShowMessage Quindle", "SetRows CutSceneList", "ShowWindow"};
    // A package enables the button first, as after the dialog. AskForFile is absent from both
    // lists, and no answer was queued for it.
    if (c.package) calls.insert(calls.begin(), "EnableAndShow SaveOrvane5");
    EXPECT_EQ(fixture.frontEnd.calls(), calls);
    EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), c.rows);
    EXPECT_EQ(fixture.logic.gameVersion(), c.package ? 4 : 5);
    ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
    EXPECT_EQ(fixture.frontEnd.messages()[0].text,
              c.exists ? "Cutseq.bin\n\\0\\0Q<b>\\x81\\n" : "Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0");
    // A package is worked on through its scratch file, a plain table in place, just as after the
    // dialog.
    EXPECT_EQ(fixture.logic.tableFilePath(), c.package ? scratch : file);
    EXPECT_EQ(ReadFileBytes(file), c.exists ? AsText(content) : "");
    if (c.package) {
      EXPECT_EQ(ReadFileBytes(scratch), AsText(SampleTable()));
    } else {
      // A plain table leaves the program folder without a scratch file.
      EXPECT_TRUE(FolderEntries(fixture.program.path()).empty());
    }
  }
}

// A given file that cannot be read ends the start-up as the dialog's choice of it does; where the
// object-ID file fails first, the given file is not looked at, nor created.
TEST(StartUp, GivenFileFailsAsTheDialogsChoiceDoes) {
  {
    ViewerFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path package = fixture.WriteData("cutseq.pak", Bytes{0x10, 0, 0, 0});
    EXPECT_EQ(fixture.logic.Form_Load(package), LoadOutcome::Failed);
    EXPECT_TRUE(fixture.frontEnd.dialogs().empty());
    EXPECT_FALSE(fixture.frontEnd.shown(Control::Quindle_Frm));
    ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
    EXPECT_EQ(fixture.frontEnd.messages()[0].text,
              "The package cannot be unpacked.\n\ncannot unpack " + Named(package) +
                  ": the file is only 4 bytes long and holds no compressed data");
    EXPECT_EQ(ExitStatusOf(LoadOutcome::Failed), 1);
  }
  {
    ViewerFixture fixture;
    // The fixture has no object IDs stored, so the start-up fails before it comes to this path.
    const fs::path table = fixture.data / "cutseq.bin";
    EXPECT_EQ(fixture.logic.Form_Load(table), LoadOutcome::Failed);
    ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
    EXPECT_EQ(fixture.frontEnd.messages()[0].title, "Mirefold error");
    // Opening a name of no file would create it, so its absence shows that the table was never
    // opened.
    EXPECT_FALSE(fs::exists(table));
  }
}

// The command line is read before anything else; a wrong one is one line and status 2, and only
// a file makes the start-up skip the dialog.
TEST(ViewerCommandLine, FileOptionsAndMistakes) {
  const TempDir folder;
  const CurrentFolder inFolder(folder.path());
  // Asked from the system after the change of folder, because it may spell the folder differently
  // from TempDir, for example with a symbolic link resolved. The parser's absolute names are
  // compared with this spelling.
  const fs::path here = fs::current_path();
  struct Case {
    std::vector<fs::path> arguments;
    std::optional<fs::path> file;
    int exitStatus;         // -1: the window starts
    std::string firstLine;  // of the answer
  };
  const std::string hint = " (quindle --help shows the usage)";
  // After "--" every argument is a FILE, even a second "--" or a name with a leading dash. Before
  // it, a dash starts an option, so "-" alone is an unknown one. --help answers even after a FILE.
  // A line feed in a bad option is shown as \n, which keeps the answer to one line.
  const Case cases[] = {
      {{}, std::nullopt, -1, ""},
      {{"cutseq.pak"}, here / "cutseq.pak", -1, ""},
      {{here / "x.bin"}, here / "x.bin", -1, ""},
      {{"--", "-x.bin"}, here / "-x.bin", -1, ""},
      {{"--", "--"}, here / "--", -1, ""},
      {{"--help"}, std::nullopt, 0, "Usage: quindle [FILE]"},
      {{"a.bin", "--help"}, std::nullopt, 0, "Usage: quindle [FILE]"},
      {{"--version"}, std::nullopt, 0, "quindle " QUINDLE_VERSION},
      {{"a.bin", "b.bin"},
       std::nullopt,
       2,
       "quindle: one FILE at most, and \"b.bin\" is a second" + hint},
      {{"--", "a.bin", "-b"},
       std::nullopt,
       2,
       "quindle: one FILE at most, and \"-b\" is a second" + hint},
      {{"--bogus"}, std::nullopt, 2, "quindle: unknown option \"--bogus\"" + hint},
      {{"a.bin", "-v"}, std::nullopt, 2, "quindle: unknown option \"-v\"" + hint},
      {{"-"}, std::nullopt, 2, "quindle: unknown option \"-\"" + hint},
      {{"--x\nb"}, std::nullopt, 2, "quindle: unknown option \"--x\\nb\"" + hint},
      {{""}, std::nullopt, 2, "quindle: FILE is empty" + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ViewerCommandLine line = ParseViewerCommandLine(c.arguments);
    // Checked for the failing cases too: a wrong command line gives no file, not even the first of
    // two.
    EXPECT_EQ(line.file, c.file);
    if (c.exitStatus < 0) {
      // No answer is what lets the window start, and the checks below need one.
      EXPECT_FALSE(line.answer);
      continue;
    }
    ASSERT_TRUE(line.answer);
    EXPECT_EQ(line.answer->exitStatus, c.exitStatus);
    // Help and version are answers with status 0 and no error; the mistakes have status 2.
    EXPECT_EQ(line.answer->isError, c.exitStatus != 0);
    const std::string& text = line.answer->text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Compares up to the first line feed, since the help and version texts go on after it.
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    if (line.answer->isError) {
      // The first line feed is also the last character, so nothing follows the one line.
      EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    }
  }
}

TEST(ViewerCommandLine, VersionNamesTheProgramTheCopyrightAndTheLicence) {
  // The text takes the program's name as a parameter and is otherwise the same for the two
  // programs.
  for (const char* program : {"quindle", "cutseq"}) {
    EXPECT_EQ(VersionText(program), std::string(program) +
                                        " " QUINDLE_VERSION
                                        "\nCopyright (c) 2027 The Quindle developers\n"
                                        "Quindle is free software under the MIT licence; it "
                                        "comes with no warranty.");
  }
  const ViewerCommandLine version = ParseViewerCommandLine(std::vector<fs::path>{"--version"});
  ASSERT_TRUE(version.answer);
  // VersionText has no line feed at its end; the command line's answer adds it.
  EXPECT_EQ(version.answer->text, VersionText("quindle") + "\n");
  const ViewerCommandLine help = ParseViewerCommandLine(std::vector<fs::path>{"--help"});
  ASSERT_TRUE(help.answer);
  // The line feed and the two spaces tie the search to the start of a help line, so an option
  // merely mentioned within a sentence does not count.
  for (const char* option : {"\n  --help ", "\n  --version ", "\n  -- "}) {
    EXPECT_NE(help.answer->text.find(option), std::string::npos) << option;
  }
}

}  // namespace quindle::testing
