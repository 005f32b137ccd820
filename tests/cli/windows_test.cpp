// cutseq.exe as Windows users meet it: named pipes, the console, names that Windows refuses or
// that hold a lone surrogate, files that another program holds, replaced files, long paths and
// the program's own resources.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

// Included last: its macros take names that other headers use.
#include <windows.h>
// Access lists; after <windows.h>, which it needs.
#include <aclapi.h>
#include <sddl.h>
// A program's resources; it includes <windows.h> too.
#include "tests/common/program_resources_windows.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::CutseqRun;
using testing::CutseqStreams;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ReadBytes;
using testing::ReadFileBytes;
using testing::Replaced;
using testing::ResourceOf;
using testing::RunCutseq;
using testing::RunCutseqWide;
using ::testing::StartsWith;
using testing::TempDir;
using testing::VersionText;
using testing::WriteFileBytes;

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Whether the tests run under Wine, which some of Windows' behaviour cannot be shown under.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A folder's path in the "\\?\" form, which the system's calls take at any length: the C
// run-time's own, which std::filesystem's folder listing goes through, stop at MAX_PATH.
std::wstring LongForm(const fs::path& folder) { return L"\\\\?\\" + folder.wstring(); }

// The names in a folder (an absolute path), but "." and "..".
std::vector<std::wstring> EntriesOf(const fs::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((LongForm(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

std::size_t EntryCount(const fs::path& folder) { return EntriesOf(folder).size(); }

// Removes a folder and all in it, at any length.
void RemoveTree(const fs::path& folder) {
  for (const std::wstring& name : EntriesOf(folder)) {
    const fs::path entry = folder / name;
    if (!::DeleteFileW(LongForm(entry).c_str())) RemoveTree(entry);
  }
  ::RemoveDirectoryW(LongForm(folder).c_str());
}

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    WriteFileBytes(table, tableBytes);
    WriteFileBytes(package, packageBytes);
  }

  TempDir dir;
  fs::path table = dir / "cutseq.bin";
  fs::path package = dir / "cutseq.pak";
  Bytes tableBytes = testing::SampleTable(30, 2).bytes();
  Bytes packageBytes = testing::PackageOf(tableBytes, 9);
};

// A named pipe of the test's own, served by a thread: the server of "\\.\pipe\x" that cutseq.exe
// reads from or writes to.
class PipeServer {
 public:
  enum class Ending {
    Disconnect,  // FlushFileBuffers and DisconnectNamedPipe, as Microsoft's samples end
    Close,       // the handle closed
  };

  // A server that writes bytes once a program connects, then ends as ending says.
  static std::unique_ptr<PipeServer> Writing(std::string bytes, Ending ending) {
    auto server = std::unique_ptr<PipeServer>(new PipeServer(PIPE_ACCESS_OUTBOUND));
    server->thread_ = std::thread([server = server.get(), bytes = std::move(bytes), ending] {
      if (!server->Connect()) return;
      std::string_view rest = bytes;
      while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteFile(server->pipe_, rest.data(), static_cast<DWORD>(rest.size()), &written,
                         nullptr)) {
          return;
        }
        rest.remove_prefix(written);
      }
      if (ending == Ending::Disconnect) {
        ::FlushFileBuffers(server->pipe_);  // waits until the reader has every byte
        ::DisconnectNamedPipe(server->pipe_);
      }
      server->Close();
    });
    return server;
  }

  // A server that reads what a program writes, up to limit bytes, and then ends the connection.
  static std::unique_ptr<PipeServer> Reading(std::size_t limit = std::string::npos) {
    auto server = std::unique_ptr<PipeServer>(new PipeServer(PIPE_ACCESS_INBOUND));
    server->thread_ = std::thread([server = server.get(), limit] {
      if (!server->Connect()) return;
      char chunk[4096];
      DWORD got = 0;
      while (server->received_.size() < limit &&
             ::ReadFile(server->pipe_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        server->received_.append(chunk, got);
      }
      ::DisconnectNamedPipe(server->pipe_);
      server->Close();
    });
    return server;
  }

  ~PipeServer() {
    // A server that no program connected to is woken by connecting to it here.
    if (!connected_) {
      const HANDLE wake = ::CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
      if (wake != INVALID_HANDLE_VALUE) ::CloseHandle(wake);
    }
    if (thread_.joinable()) thread_.join();
    Close();
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  const std::wstring& name() const { return name_; }
  std::string nameText() const { return fs::path(name_).string(); }
  // What the server read; complete once the program that wrote it has ended.
  const std::string& received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  explicit PipeServer(DWORD direction) {
    static int count = 0;
    name_ = L"\\\\.\\pipe\\quindle-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(count++);
    // Small buffers, so that a writer waits for the reader as a pipe between programs makes it.
    pipe_ = ::CreateNamedPipeW(name_.c_str(), direction, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                               0, nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE) << "cannot create " << nameText();
  }

  bool Connect() {
    const bool connected =
        ::ConnectNamedPipe(pipe_, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
    connected_ = true;
    return connected;
  }

  void Close() {
    if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

  std::wstring name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread thread_;
  std::atomic<bool> connected_{false};
  std::string received_;
};

TEST_F(WindowsTest, NamedPipesAreReadWholeHoweverTheServerEnds) {
  const std::string tableList = RunCutseq({"list", table.string()}).out;
  ASSERT_FALSE(tableList.empty());
  for (const PipeServer::Ending ending :
       {PipeServer::Ending::Disconnect, PipeServer::Ending::Close}) {
    SCOPED_TRACE(ending == PipeServer::Ending::Disconnect ? "disconnected" : "closed");
    {
      auto server = PipeServer::Writing(Text(tableBytes), ending);
      const CutseqRun run = RunCutseq({"list", server->nameText()});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, Replaced(tableList, table.string(), server->nameText()));
    }
    {
      auto server = PipeServer::Writing(Text(packageBytes), ending);
      const CutseqRun run = RunCutseq({"unpack", server->nameText(), "-o", "-"});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, Text(tableBytes));
    }
  }
}

TEST_F(WindowsTest, NamedPipesTakeOutputsAsTheyAre) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;  // the output's name follows them
    Bytes expected;
  } cases[] = {
      {"unpack", {"unpack", package.string(), "-o"}, tableBytes},
      {"pack", {"pack", table.string(), "-o"}, packageBytes},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    auto server = PipeServer::Reading();
    std::vector<std::string> arguments = each.arguments;
    arguments.push_back(server->nameText());
    const CutseqRun run = RunCutseq(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(server->received(), Text(each.expected));
  }
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST_F(WindowsTest, ANamedPipeWithoutItsReaderOrServerIsReportedInOneLine) {
  // More than the pipe's buffers hold, so that the server's going away meets a write.
  testing::TableBuilder large = testing::FullTable();
  large.Patch(large.size(), Bytes(std::size_t{256} * 1024, 7));
  WriteFileBytes(table, large.bytes());
  {
    auto server = PipeServer::Reading(16);
    const CutseqRun cut =
        RunCutseq({"pack", table.string(), "--level", "0", "-o", server->nameText()});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err,
              "cutseq: cannot write " + server->nameText() + ": no program is reading from it\n");
  }
  const std::string absent = R"(\\.\pipe\quindle-test-no-server)";
  const CutseqRun read = RunCutseq({"list", absent});
  EXPECT_EQ(read.exitCode, 1);
  EXPECT_EQ(read.err, "cutseq: cannot open " + absent + ": no such file or folder\n");
  const CutseqRun written = RunCutseq({"unpack", package.string(), "-o", absent});
  EXPECT_EQ(written.exitCode, 1);
  EXPECT_EQ(written.err, "cutseq: cannot write " + absent + ": no such file or folder\n");
}

// A file that another program opened without sharing it, or holds locked.
class HeldFile {
 public:
  HeldFile(const fs::path& path, DWORD sharing)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~HeldFile() { ::CloseHandle(handle_); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Lock() {
    OVERLAPPED whole{};
    return ::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
  }

 private:
  HANDLE handle_;
};

TEST_F(WindowsTest, AFileThatAnotherProgramHoldsIsNamedSo) {
  const fs::path output = dir / "held.bin";
  WriteFileBytes(output, "old output");
  // Open for reading and writing, and for deleting or not: the input opens, and the output
  // cannot be replaced (after about two seconds of trying again), since Windows replaces no
  // file that is open.
  for (const DWORD sharing : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
                              DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE((sharing & FILE_SHARE_DELETE) != 0 ? "sharing deletion" : "not sharing deletion");
    const HeldFile held(output, sharing);
    const CutseqRun run = RunCutseq({"unpack", package.string(), "-o", output.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "cutseq: cannot write " + output.string() + ": another program has it open\n");
    EXPECT_EQ(ReadFileBytes(output), "old output");
  }
  {
    const HeldFile held(table, 0);  // shared in no way: not even reading
    const CutseqRun run = RunCutseq({"list", table.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: cannot open " + table.string() + ": another program has it open\n");
  }
  EXPECT_EQ(EntryCount(dir.path()), 3u);
}

TEST_F(WindowsTest, ALockedInputIsNamedAsHeldByAnotherProgram) {
  HeldFile held(table, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(held.Lock());
  const CutseqRun run = RunCutseq({"list", table.string()});
  if (UnderWine() && run.exitCode == 0) {
    GTEST_SKIP() << "Wine does not refuse a read of a range that another process has locked";
  }
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "cutseq: cannot read " + table.string() + ": another program has it open\n");
}

TEST_F(WindowsTest, NamesThatWindowsRefusesAreNamedSo) {
  for (const char* name : {"a|b.bin", "*.bin", "a<b>.bin", "what?.bin"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    const CutseqRun read = RunCutseq({"list", path.string()});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.err, "cutseq: cannot open " + path.string() +
                            ": the name is not a valid Windows file name\n");
    const CutseqRun written = RunCutseq({"unpack", package.string(), "-o", path.string()});
    EXPECT_EQ(written.exitCode, 1);
    EXPECT_EQ(written.err, "cutseq: cannot write " + path.string() +
                               ": the name is not a valid Windows file name\n");
  }
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST_F(WindowsTest, NamesThatWindowsKeepsForDevicesAreRefusedAsInputsAndOutputs) {
  // In any folder, in any letter case, with an extension or blanks after them.
  for (const char* name : {"aux.bin", "AUX", "nul.txt", "Nul", "con", "CON.pak", "prn.tar.gz",
                           "com1", "COM9.bin", "lpt1", "Lpt9.dat", "nul .txt"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    const CutseqRun read = RunCutseq({"list", path.string()});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.err, "cutseq: cannot open " + path.string() +
                            ": the name is reserved for a Windows device\n");
    const CutseqRun written = RunCutseq({"unpack", package.string(), "-o", path.string()});
    EXPECT_EQ(written.exitCode, 1);
    EXPECT_EQ(written.err, "cutseq: cannot write " + path.string() +
                               ": the name is reserved for a Windows device\n");
  }
  EXPECT_EQ(EntryCount(dir.path()), 2u);
  // Names that only begin as a device's are files like any other.
  for (const char* name : {"auxiliary.bin", "console.pak", "com10.bin", "nul_.txt", "lpt.bin"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    const CutseqRun written = RunCutseq({"unpack", package.string(), "-o", path.string()});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(ReadBytes(path), tableBytes);
    const CutseqRun read = RunCutseq({"list", path.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
  }
  EXPECT_EQ(EntryCount(dir.path()), 7u);
}

TEST_F(WindowsTest, AReplacedOutputKeepsTheAttributesItWasGiven) {
  // Not the archive attribute, which a backup clears: the new content sets it.
  const DWORD given = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const char* command : {"unpack", "build"}) {
    SCOPED_TRACE(command);
    const fs::path output = dir / (std::string(command) + ".bin");
    WriteFileBytes(output, "old output");
    ASSERT_TRUE(::SetFileAttributesW(output.c_str(), given));
    CutseqRun run;
    if (std::string(command) == "unpack") {
      run = RunCutseq({"unpack", package.string(), "-o", output.string()});
    } else {
      const fs::path document = dir / "document.json";
      WriteFileBytes(document, RunCutseq({"list", table.string(), "--json"}).out);
      run = RunCutseq({"build", document.string(), "-o", output.string()});
      fs::remove(document);
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(output), tableBytes);
    EXPECT_EQ(::GetFileAttributesW(output.c_str()) & given, given);
    EXPECT_NE(::GetFileAttributesW(output.c_str()) & FILE_ATTRIBUTE_ARCHIVE, 0u);
    ASSERT_TRUE(::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL));
  }
  EXPECT_EQ(EntryCount(dir.path()), 4u);  // no temporary file left
}

std::wstring AccessListText(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"<unreadable>";
  }
  wchar_t* text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
  std::wstring access = text != nullptr ? text : L"<none>";
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return access;
}

// An output whose access list is its own, not the one that a new file in its folder gets, is
// replaced with ReplaceFileW, which keeps it and the file's alternate streams.
TEST_F(WindowsTest, AReplacedOutputKeepsWhatWindowsKeepsWithAFile) {
  const bool wine = UnderWine();
  const fs::path output = dir / "kept.bin";
  WriteFileBytes(output, "old output");
  // Wine takes the name for a file of its own.
  if (!wine) WriteFileBytes(fs::path(output.native() + L":notes"), "a stream of its own");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL access = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted);
  ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(output.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, access, nullptr),
            ERROR_SUCCESS);
  ::LocalFree(descriptor);
  ASSERT_TRUE(::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::wstring accessBefore = AccessListText(output);
  WIN32_FILE_ATTRIBUTE_DATA before{};
  ASSERT_TRUE(::GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &before));
  ::Sleep(50);

  const CutseqRun run = RunCutseq({"unpack", package.string(), "-o", output.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(output), tableBytes);
  EXPECT_NE(::GetFileAttributesW(output.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(EntryCount(dir.path()), 3u);  // no temporary file left
  if (wine) {
    GTEST_SKIP() << "Wine's ReplaceFileW keeps no access list, a creation time that is set does "
                    "not hold there, and Wine has no alternate streams";
  }
  EXPECT_EQ(AccessListText(output), accessBefore);
  EXPECT_EQ(ReadFileBytes(fs::path(output.native() + L":notes")), "a stream of its own");
  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_TRUE(::GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(after.ftCreationTime.dwLowDateTime, before.ftCreationTime.dwLowDateTime);
  EXPECT_EQ(after.ftCreationTime.dwHighDateTime, before.ftCreationTime.dwHighDateTime);
}

// An argument is refused in one line, as a wrong command line, before any file is looked at.
void ExpectLoneSurrogateRefused(const std::vector<std::wstring>& arguments, std::size_t position,
                                const std::string& shown, const std::string& escape) {
  const CutseqRun run = RunCutseqWide(arguments, CutseqStreams{});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "cutseq: argument " + std::to_string(position) + " (\"" + shown +
                         "\") holds a lone UTF-16 surrogate, " + escape +
                         ", which is no character; cutseq takes names and texts of whole "
                         "characters only\n");
}

TEST_F(WindowsTest, AnArgumentWithALoneSurrogateIsRefusedInOneLine) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  const std::string shownFolder = dir.path().string() + "\\";
  const struct {
    std::vector<std::wstring> arguments;
    std::size_t position;
    std::string shown;
    std::string escape;
  } cases[] = {
      {{L"list", folder + L"a\xD800.bin"}, 2, shownFolder + "a\\ud800.bin", "\\ud800"},
      {{L"check", L"\xDC00"}, 2, "\\udc00", "\\udc00"},
      {{L"unpack", package.wstring(), L"-o", folder + L"out\xDBFF"},
       4,
       shownFolder + "out\\udbff",
       "\\udbff"},
      {{L"settings", L"set-objects-file", L"C:\\games\\\xDFFF\x4E2D.dat"},
       3,
       "C:\\games\\\\udfff\xE4\xB8\xAD.dat",
       "\\udfff"},
      // A low surrogate before a high one is no pair.
      {{L"objects", L"\xDC00\xD800"}, 2, "\\udc00\\ud800", "\\udc00"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.shown);
    ExpectLoneSurrogateRefused(each.arguments, each.position, each.shown, each.escape);
  }
  EXPECT_EQ(EntryCount(dir.path()), 2u);

  // A whole pair is a character like any other.
  const fs::path paired = dir.path() / fs::path(L"\xD83D\xDE00.bin");
  WriteFileBytes(paired, tableBytes);
  const CutseqRun run = RunCutseqWide({L"list", paired.wstring()}, CutseqStreams{});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("\xF0\x9F\x98\x80.bin"));
}

TEST_F(WindowsTest, AFileWhoseNameHoldsALoneSurrogateIsRefusedAndLeftAlone) {
  const std::wstring name = dir.path().wstring() + L"\\lone\xD800.bin";
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && UnderWine()) {
    GTEST_SKIP() << "Wine keeps file names in a Unix file system as UTF-8, which has no form for "
                    "a lone surrogate, so it cannot make such a file";
  }
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, tableBytes.data(), static_cast<DWORD>(tableBytes.size()), &written,
                          nullptr));
  ::CloseHandle(file);
  const std::string shown = dir.path().string() + "\\lone\\ud800.bin";
  ExpectLoneSurrogateRefused({L"list", name}, 2, shown, "\\ud800");
  ExpectLoneSurrogateRefused({L"unpack", package.wstring(), L"-o", name}, 4, shown, "\\ud800");
  EXPECT_EQ(ReadBytes(fs::path(name)), tableBytes);
}

// Windows refuses a path of MAX_PATH (260) characters or more unless the program may use long
// paths, or gives the path in the "\\?\" form; an output's temporary name adds about 30 more.
// Wine has no such limit: these show that nothing in the program cuts or refuses such a path.
TEST_F(WindowsTest, LongPathsAndNamesGoInAndOut) {
  const fs::path top = dir / std::wstring(40, L'd');
  fs::path deep = top;
  while (deep.native().size() < 300 - 12) deep /= std::wstring(40, L'd');
  for (fs::path folder = top; folder.native().size() <= deep.native().size();
       folder /= std::wstring(40, L'd')) {
    ASSERT_TRUE(::CreateDirectoryW(LongForm(folder).c_str(), nullptr));
  }
  const fs::path longPath = deep / L"cutseq.bin";
  const fs::path longName = dir.path() / std::wstring(255 - 4, L'n').append(L".bin");
  ASSERT_GE(longPath.native().size(), 300u);
  for (const fs::path& input : {longPath, longName}) {
    SCOPED_TRACE(input.native().size());
    WriteFileBytes(input, tableBytes);
    const std::size_t entries = EntryCount(input.parent_path());
    const CutseqRun listed = RunCutseq({"list", input.string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_THAT(listed.out, StartsWith(input.string() + ": "));
    const fs::path output = fs::path(input).replace_extension(".pak");
    for (int time = 0; time < 2; ++time) {  // new, then replaced
      const CutseqRun packed = RunCutseq({"pack", input.string(), "-o", output.string()});
      EXPECT_EQ(packed.exitCode, 0) << packed.err;
      EXPECT_EQ(ReadBytes(output), packageBytes);
    }
    EXPECT_EQ(EntryCount(input.parent_path()), entries + 1);  // no temporary file left
  }
  RemoveTree(top);  // beyond what the test folder's own removal reaches
}

TEST(CutseqResources, TheProgramCarriesItsManifestAndVersion) {
  const std::wstring program = fs::path(CUTSEQ_PATH).wstring();
  // The manifest that the system reads when it starts the program: resource 1 of type 24.
  const std::string manifest =
      ResourceOf(program.c_str(), MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  EXPECT_THAT(manifest, HasSubstr("<requestedExecutionLevel level=\"asInvoker\""));
  EXPECT_THAT(manifest, HasSubstr("WindowsSettings\">true</longPathAware>"));
  EXPECT_THAT(manifest, HasSubstr("WindowsSettings\">UTF-8</activeCodePage>"));
  EXPECT_EQ(VersionText(program, L"ProductVersion"), fs::path(QUINDLE_VERSION).wstring());
  EXPECT_EQ(VersionText(program, L"OriginalFilename"), L"cutseq.exe");
  EXPECT_EQ(VersionText(program, L"ProductName"), L"Quindle");
  EXPECT_NE(VersionText(program, L"FileDescription"), L"<none>");
}

// A console of the test's own, which cutseq.exe writes to as its standard output or error.
class ScreenBuffer {
 public:
  static constexpr SHORT kWidth = 200;
  static constexpr SHORT kHeight = 400;

  ScreenBuffer() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) ::SetConsoleScreenBufferSize(handle_, {kWidth, kHeight});
  }
  ~ScreenBuffer() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }

  // The lines shown, up to the cursor, without the blanks that fill each row.
  std::vector<std::wstring> Lines() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(handle_, &info);
    std::vector<std::wstring> lines;
    for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
      std::wstring line(kWidth, L' ');
      DWORD got = 0;
      ::ReadConsoleOutputCharacterW(handle_, line.data(), kWidth, {0, row}, &got);
      line.erase(line.find_last_not_of(L' ') + 1);
      lines.push_back(line);
    }
    return lines;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The lines of UTF-8 output as UTF-16, without the blanks that end them.
std::vector<std::wstring> WideLines(const std::string& utf8) {
  std::vector<std::wstring> lines;
  for (std::string& line : Lines(utf8)) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(fs::path(std::u8string(line.begin(), line.end())).wstring());
  }
  return lines;
}

TEST_F(WindowsTest, TextOnAConsoleShowsItsCharacters) {
  const ScreenBuffer output;
  const ScreenBuffer error;
  if (!output.valid() || !error.valid()) {
    if (std::getenv("QUINDLE_CONSOLE_REQUIRED") != nullptr) {
      FAIL() << "no console, where the run was to give one";
    }
    GTEST_SKIP() << "this test has no console: Wine gives one only to a program started in a "
                    "terminal, and ctest runs these tests again in one (cli_console_tests)";
  }
  // A header that no console code page shows from its UTF-8 bytes: "€…ÿ" and a name.
  testing::TableBuilder headed = testing::SampleTable(44, 3);
  headed.SetHeader(
      "\x80\x85\xFF"
      "Kestr");
  WriteFileBytes(table, headed.bytes());
  const std::vector<std::wstring> listing = {L"list", table.wstring()};
  const std::string inFile = RunCutseq({"list", table.string()}).out;
  ASSERT_THAT(inFile, HasSubstr("header \"\xE2\x82\xAC\xE2\x80\xA6\xC3\xBFKestr\""));

  const HANDLE nul =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const testing::ProcessEnd listed =
      testing::RunCutseqWithHandles(listing, nul, output.handle(), error.handle());
  EXPECT_EQ(listed.exitCode, 0) << listed.notRun;
  EXPECT_EQ(output.Lines(), WideLines(inFile));
  EXPECT_EQ(error.Lines(), std::vector<std::wstring>{});

  // Standard error follows the same rule.
  const fs::path missing = dir / fs::path(u8"missing \u20AC.bin");
  const testing::ProcessEnd failed = testing::RunCutseqWithHandles(
      {L"list", missing.wstring()}, nul, output.handle(), error.handle());
  ::CloseHandle(nul);
  EXPECT_EQ(failed.exitCode, 1) << failed.notRun;
  EXPECT_EQ(error.Lines(), std::vector<std::wstring>{L"cutseq: cannot open " + missing.wstring() +
                                                     L": no such file or folder"});
}

}  // namespace
}  // namespace quindle
