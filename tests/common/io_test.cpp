/*
 * Checks the byte buffers, file reading, file writing and per-user folder lookup of common/io.h
 * against the real file system. A typical test puts starting content into a fresh TempDir with
 * WriteFileBytes, makes the call, and reads the result back with ReadFileBytes, so that the
 * outcome is judged apart from the code that wrote it. Calls that could block, or that need
 * ordinary permissions, run in a forked child through ExpectInChild. The child's memory is lost
 * when it exits, so it reports by a returned text, and the parent then checks what was left on
 * disk. Windows takes its own branch or skips where the POSIX means do not exist.
 */
#include "common/io.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#ifndef _WIN32
#include "tests/common/filled_pipe.h"
#include "tests/common/in_child.h"
#endif
#include "testsupport/files.h"
#include "testsupport/sanitizers.h"
#include "testsupport/sparse_file.h"
#ifdef _WIN32
#include "common/platform.h"

// Included last: its macros take names that other headers use.
#include <windows.h>
#endif

namespace quindle {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::DropRootPrivileges;
using testing::ExpectInChild;
using testing::FilledPipe;
using testing::Privileges;
#endif
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

#ifdef _WIN32
constexpr const char* kPosixStreamsOnly =
    "FIFOs, character devices and sockets are of POSIX; Windows' named pipes and NUL are tried "
    "through cutseq.exe (tests/cli/windows_test.cpp, streams_test.cpp)";
#endif

// The buffer is larger than what remains and starts out as nines, so a byte that the read should
// not have touched shows up. From offset 1 of three bytes, two are copied (2, 3) and three nines
// stay.
TEST(MemoryFile, ReadsStopAtTheEnd) {
  const MemoryFile file(Bytes{1, 2, 3});
  Bytes out(5, 9);
  auto got = file.ReadAt(1, out);
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value(), 2u);
  EXPECT_EQ(out, (Bytes{2, 3, 9, 9, 9}));
  // Offset 3 is exactly the end: that is a successful read of zero bytes, not an error.
  EXPECT_EQ(file.ReadAt(3, out).value(), 0u);
  // The largest offset there is: adding the buffer's length of 5 to it wraps round to 4, so the
  // bound must not be worked out from that sum.
  EXPECT_EQ(file.ReadAt(~std::uint64_t{0}, out).value(), 0u);
}

// The nines in the buffer prove that the zeros come from the call: offset 2 gives the last byte,
// 3, and the remaining three places must be cleared.
TEST(ReadAtZeroFilled, BytesPastTheEndAreZero) {
  const MemoryFile file(Bytes{1, 2, 3});
  Bytes out(4, 9);
  ASSERT_TRUE(ReadAtZeroFilled(file, 2, out));
  EXPECT_EQ(out, (Bytes{3, 0, 0, 0}));
}

TEST(DiskFile, ReadsAtOffsets) {
  TempDir dir;
  WriteFileBytes(dir.path() / "a.bin", "abcdef");
  auto file = DiskFile::Open(dir.path() / "a.bin");
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value()->Size(), 6u);
  Bytes out(4);
  // Two of the four bytes asked for exist at offset 4 of six ("ef"), so a short count is a normal
  // result that callers must look at.
  EXPECT_EQ(file.value()->ReadAt(4, out).value(), 2u);
  EXPECT_EQ(out[0], 'e');
  // The earlier read at offset 4 must not matter here: the whole content comes back from its first
  // byte.
  EXPECT_EQ(ReadWholeFile(*file.value()).value(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(DiskFile, OpenFailuresSayWhy) {
  TempDir dir;
  auto missing = DiskFile::Open(dir.path() / "none.bin");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, IoError::NotFound);
  // Without MissingFile::CreateEmpty a failed open must leave no file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "none.bin"));
  // Matches a part of the message, because the folder in front of the name differs from run to
  // run.
  EXPECT_NE(DescribeIoFailure(missing.error()).find("none.bin: no such file"), std::string::npos);

  auto folder = DiskFile::Open(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, IoError::IsDirectory);
}

TEST(DiskFile, CreateEmptyMakesAnEmptyFileAndKeepsAnExistingOne) {
  TempDir dir;
  auto created = DiskFile::Open(dir.path() / "new.bin", MissingFile::CreateEmpty);
  ASSERT_TRUE(created);
  EXPECT_EQ(created.value()->Size(), 0u);
  EXPECT_TRUE(fs::exists(dir.path() / "new.bin"));

  // The same mode on a file that exists must not truncate it, which is why the content is read
  // back after the open.
  WriteFileBytes(dir.path() / "old.bin", "keep");
  auto existing = DiskFile::Open(dir.path() / "old.bin", MissingFile::CreateEmpty);
  ASSERT_TRUE(existing);
  EXPECT_EQ(ReadFileBytes(dir.path() / "old.bin"), "keep");
}

TEST(WriteFileAtomically, ReplacesALongerFileWhole) {
  TempDir dir;
  const fs::path target = dir.path() / "out.bin";
  // 25 bytes are replaced by three, so a write that did not cut the file short would leave the old
  // tail behind "new".
  WriteFileBytes(target, "a much longer old content");
  const Bytes bytes{'n', 'e', 'w'};
  ASSERT_TRUE(WriteFileAtomically(target, bytes));
  EXPECT_EQ(ReadFileBytes(target), "new");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(testing::EntriesIn(dir.path()), 1u);
}

// Permissions bind only without root's privileges, so on POSIX systems these checks run as
// "nobody" in a child.
TEST(WriteFileAtomically, ReadOnlyFileIsRefusedAndLeftUntouched) {
  TempDir dir;
  const fs::path readOnly = dir / "ro.bin";
  WriteFileBytes(readOnly, "old");
  // Takes the write permission from the owner as well (mode 0444), so being the file's owner does
  // not help.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
  // The read-only attribute binds every user, administrators too, so no child is needed.
  const Bytes bytes{'x'};
  // The check of !refused comes first, so that error() is read from a failed result and not from a
  // successful one.
  auto refused = WriteFileAtomically(readOnly, bytes);
  EXPECT_TRUE(!refused && refused.error().code == IoError::AccessDenied);
#else
  // The exit code tells the cases apart: 2 when the privileges could not be dropped, 1 when the
  // write was not refused as access denied, and 0, the expected one, when it was.
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        const Bytes bytes{'x'};
        auto refused = WriteFileAtomically(readOnly, bytes);
        std::exit(!refused && refused.error().code == IoError::AccessDenied ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
  // Checked for both branches: a refused write keeps the old bytes and leaves no second file in
  // the folder.
  EXPECT_EQ(ReadFileBytes(readOnly), "old");
  EXPECT_EQ(testing::EntriesIn(dir.path()), 1u);
}

// Two targets that can't become a file: a folder itself, and a name whose parent folder does not
// exist. The second must fail with NotFound, so missing parent folders are not created.
TEST(WriteFileAtomically, FolderAndMissingFolderAreRefused) {
  TempDir dir;
  const Bytes bytes{'x'};
  auto folder = WriteFileAtomically(dir.path(), bytes);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, IoError::IsDirectory);
  auto missing = WriteFileAtomically(dir.path() / "no" / "such.bin", bytes);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, IoError::NotFound);
}

// A folder that takes no new file: a file that may be written is written in place, keeping its
// inode and its permissions; a read-only one is still refused and kept.
TEST(WriteFileAtomically, ReadOnlyFolderWritesAWritableFileInPlaceAndRefusesAReadOnlyOne) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder that takes no new file is a POSIX permission; Windows has access lists";
#else
  // The files are made before the folder is locked, since an ordinary user could not add them
  // afterwards. The modes are set with chmod because the umask would trim those given at creation,
  // and 0666 lets the child write a file that another user owns.
  TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  WriteFileBytes(locked / "t.bin", "a longer old content");
  WriteFileBytes(locked / "ro.bin", "old");
  ::chmod((locked / "t.bin").c_str(), 0666);
  ::chmod((locked / "ro.bin").c_str(), 0444);
  ::chmod(locked.c_str(), 0555);
  // The inode number and mode from before the write are the evidence for "in place": a file
  // renamed over this one would bring its own inode.
  struct stat before {};
  ASSERT_EQ(::stat((locked / "t.bin").c_str(), &before), 0);
  ExpectInChild(
      [&]() -> std::string {
        const Bytes bytes{'n', 'e', 'w'};
        if (auto written = WriteFileAtomically(locked / "t.bin", bytes); !written) {
          return "writable file: " + DescribeIoFailure(written.error());
        }
        auto refused = WriteFileAtomically(locked / "ro.bin", bytes);
        if (refused || refused.error().code != IoError::AccessDenied) {
          return "the read-only file was not refused as access denied";
        }
        // With no file to write in place and no right to create one, nothing is left to try, so
        // this must be refused too.
        auto missing = WriteFileAtomically(locked / "new.bin", bytes);
        if (missing || missing.error().code != IoError::AccessDenied) {
          return "a new file in the read-only folder was not refused as access denied";
        }
        return "";
      },
      Privileges::Dropped);
  // The old content had 20 bytes, so reading exactly "new" also shows that the in-place write cut
  // the file to its new length.
  EXPECT_EQ(ReadFileBytes(locked / "t.bin"), "new");
  EXPECT_EQ(ReadFileBytes(locked / "ro.bin"), "old");
  struct stat after {};
  ASSERT_EQ(::stat((locked / "t.bin").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  // Just t.bin and ro.bin: neither new.bin nor a temporary file has appeared.
  EXPECT_EQ(testing::EntriesIn(locked), 2u);
#endif
}

#ifdef _WIN32
// The file's number on its volume, and its attributes.
std::pair<std::uint64_t, DWORD> IdentityAndAttributes(const fs::path& path) {
  // An access mask of 0 asks for no right to read or write the data, which is enough to query a
  // file's information.
  const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  // Windows gives the file index as two 32-bit halves. The high one is widened to 64 bits before
  // the shift, since shifting a 32-bit value by 32 would be undefined.
  return {(std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, info.dwFileAttributes};
}
#endif

// Where the folder takes new files, the file is replaced whole (a new file takes its name) and
// keeps its permissions, and on Windows the attributes that it was given.
TEST(WriteFileAtomically, WritableFolderReplacesTheFileWhole) {
#ifdef _WIN32
  TempDir dir;
  WriteFileBytes(dir / "t.bin", "old");
  const DWORD given = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(::SetFileAttributesW((dir / "t.bin").c_str(), given));
  // Taken after the attributes are set, so that the two records differ by what the write did and
  // by nothing else.
  const auto before = IdentityAndAttributes(dir / "t.bin");
  const Bytes bytes{'n', 'e', 'w'};
  ASSERT_TRUE(WriteFileAtomically(dir / "t.bin", bytes));
  const auto after = IdentityAndAttributes(dir / "t.bin");
  EXPECT_NE(after.first, before.first);
  // Masked with the given attributes, because the system may add others, such as the archive one,
  // to a new file.
  EXPECT_EQ(after.second & given, given);
  EXPECT_EQ(after.second & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesW((dir / "t.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(dir / "t.bin"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
#else
  // Mode 0640 is not what a new file gets under the usual umask of 022 (0644), so finding it
  // afterwards shows that it was carried over from the old file.
  TempDir dir;
  WriteFileBytes(dir / "t.bin", "old");
  ::chmod((dir / "t.bin").c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(::stat((dir / "t.bin").c_str(), &before), 0);
  const Bytes bytes{'n', 'e', 'w'};
  ASSERT_TRUE(WriteFileAtomically(dir / "t.bin", bytes));
  struct stat after {};
  ASSERT_EQ(::stat((dir / "t.bin").c_str(), &after), 0);
  // A different inode shows that another file took the name, the opposite of what the test with
  // the read-only folder expects.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(dir / "t.bin"), "new");
#endif
}

// The longest names a folder takes, new and replaced, and a temporary name that never grows
// with them.
TEST(WriteFileAtomically, NamesOfTheLongestLengthAreWritten) {
  TempDir dir;
  // 255 is the usual limit for one name. A temporary name built by adding a suffix to the target's
  // would pass it, and at 248 already with a suffix of eight characters.
  for (const std::size_t length : {248u, 255u}) {
    const fs::path target = dir / std::string(length, 'n');
    const Bytes first{'1'};
    const Bytes second{'2', '2'};
    ASSERT_TRUE(WriteFileAtomically(target, first)) << length;
    // The first write creates the name and this one replaces it, so both ways are tried at each
    // length; the content "22" tells them apart.
    ASSERT_TRUE(WriteFileAtomically(target, second)) << length;
    EXPECT_EQ(ReadFileBytes(target), "22") << length;
  }
  // One file for each of the two lengths, and no temporary file.
  EXPECT_EQ(testing::EntriesIn(dir.path()), 2u);
}

// A socket bound at path, for a special file that is neither a file, a folder nor a stream.
#ifndef _WIN32
class BoundSocket {
 public:
  // Binding creates the socket's file at path. A failure is kept in bound_ instead of being
  // reported here, so a test must check bound() before it relies on the file.
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    // Zeroed first, and the copy below stops one byte short of the array, so sun_path ends with a
    // zero byte for a path of any length.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  }
  // Closing the descriptor does not remove the bound name, so the socket's file stays in the
  // folder and counts among its entries.
  ~BoundSocket() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};
#endif

TEST(WriteFileAtomically, DevicesAndFifosWithAReaderAreWrittenIntoAsTheyAre) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  const Bytes bytes{'o', 'u', 't'};
  // Replacing by rename would put an ordinary file where the device or the link was. The bytes
  // must go into the device, and the link must still be a link afterwards.
  EXPECT_TRUE(WriteFileAtomically("/dev/null", bytes));
  fs::create_symlink("/dev/null", dir / "to-null");
  EXPECT_TRUE(WriteFileAtomically(dir / "to-null", bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "to-null"));

  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  ExpectInChild([&]() -> std::string {
    // With O_NONBLOCK a FIFO opens for reading at once, without waiting for a writer. It has to be
    // open before the write, which is refused when no reader is there.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return "cannot open the FIFO for reading";
    if (auto written = WriteFileAtomically(fifo, bytes); !written) {
      return DescribeIoFailure(written.error());
    }
    // The array is zeroed and longer than the three bytes expected, so the text compared below is
    // terminated.
    char got[8] = {};
    if (::read(reader, got, sizeof got) != 3 || std::string(got) != "out") {
      return "the reader did not get the bytes";
    }
    return "";
  });
  // Still a FIFO, so no regular file was renamed over it; the two entries are the FIFO and the
  // link.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(testing::EntriesIn(dir.path()), 2u);
#endif
}

TEST(WriteFileAtomically, AFifoWithoutReaderAndOtherSpecialFilesAreRefusedAndKept) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  // Bound in the parent, so that the socket's file is there before the child starts and can be
  // checked after the child has ended.
  const BoundSocket socket(dir / "socket");
  ASSERT_TRUE(socket.bound());
  ExpectInChild([&]() -> std::string {
    const Bytes bytes{'x'};
    // A plain open for writing waits until a reader comes. Here the call must return with NoReader
    // before the child's alarm ends it.
    auto unread = WriteFileAtomically(fifo, bytes);
    if (unread || unread.error().code != IoError::NoReader) return "the FIFO was not refused";
    if (DescribeIoFailure(unread.error()) !=
        "cannot write " + fifo.string() + ": no program is reading from it") {
      return "message: " + DescribeIoFailure(unread.error());
    }
    auto special = WriteFileAtomically(dir / "socket", bytes);
    if (special || special.error().code != IoError::NotRegular) return "the socket was not refused";
    // A device that refuses the bytes, named as the user named it.
    const fs::path full = dir / "to-full";
    // On Linux /dev/full fails each write with "no space left". The message must name the link
    // that was passed in, not the device that it leads to.
    fs::create_symlink("/dev/full", full);
    auto refused = WriteFileAtomically(full, bytes);
    if (refused || DescribeIoFailure(refused.error()) !=
                       "cannot write " + full.string() + ": the disk is full") {
      return "/dev/full was not reported as full";
    }
    return "";
  });
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_socket(dir / "socket"));
  // The FIFO, the socket and the link to-full: the child made the link on disk, so the parent
  // counts it as well.
  EXPECT_EQ(testing::EntriesIn(dir.path()), 3u);
#endif
}

// A reader that stops reading halfway is reported in words; the program goes on.
TEST(WriteFileAtomically, AFifoWhoseReaderGoesAwayIsReportedWithoutEndingTheProgram) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  ExpectInChild([&]() -> std::string {
    // Opened before the write starts, so that the write finds a reader and gets past the NoReader
    // check; the reader is lost later, in mid-write.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return "cannot open the FIFO for reading";
    // Closes the reading end as soon as the first bytes are in, while the writer still writes.
    std::thread quitter([reader] {
      // Waits without a time limit until bytes can be read; the child's alarm bounds the wait if
      // none arrive.
      pollfd ready{reader, POLLIN, 0};
      ::poll(&ready, 1, -1);
      ::close(reader);
    });
    // A Linux FIFO holds 64 KiB by default, so a write of 4 MiB is still going on when the reader
    // closes its end.
    const Bytes bytes(4 << 20, 'x');  // more than the FIFO holds at once
    auto written = WriteFileAtomically(fifo, bytes);
    quitter.join();
    // Writing to a FIFO without readers raises SIGPIPE, which by default ends the process. Getting
    // here at all shows that the signal did not do so, and the failure must then read the same as
    // for a FIFO that had no reader from the start.
    if (written || DescribeIoFailure(written.error()) !=
                       "cannot write " + fifo.string() + ": no program is reading from it") {
      return "the reader's going away was not reported";
    }
    return "";
  });
  EXPECT_TRUE(fs::is_fifo(fifo));
#endif
}

// What write puts on standard output, kept in a file of dir.
std::string CapturedStandardOutput(const TempDir& dir,
                                   const std::function<Status<IoFailure>()>& write) {
  const fs::path captured = dir / "stdout.bin";
#ifdef _WIN32
  // Windows does not fork: this process's own standard output goes to the file for the write,
  // and back.
  const int saved = ::_dup(1);
  // _O_BINARY keeps the C runtime from turning each "\n" into "\r\n", which would change the
  // captured bytes.
  const int file =
      ::_wopen(captured.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  EXPECT_GE(saved, 0);
  EXPECT_GE(file, 0);
  EXPECT_EQ(::_dup2(file, 1), 0);
  // The result is kept and checked further down, once descriptor 1 leads to the real output again;
  // a failure printed earlier would land in the captured file.
  const auto written = write();
  ::_dup2(saved, 1);
  ::_close(saved);
  ::_close(file);
  EXPECT_TRUE(written) << DescribeIoFailure(written.error());
#else
  // The redirection ends with the child, so nothing needs restoring. The child leaves through
  // std::_Exit, which does not flush stdio's buffers, so write must have handed its bytes to the
  // descriptor by the time it returns.
  ExpectInChild([&]() -> std::string {
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) return "cannot redirect standard output";
    if (auto written = write(); !written) return DescribeIoFailure(written.error());
    return "";
  });
#endif
  return ReadFileBytes(captured);
}

TEST(WriteToStandardOutput, WritesAllBytes) {
  TempDir dir;
  // The zero byte in the middle would end a C string after "a"; the expected text therefore states
  // its length of 3.
  const Bytes bytes{'a', '\0', 'b'};
  EXPECT_EQ(CapturedStandardOutput(dir, [&] { return WriteToStandardOutput(bytes); }),
            std::string("a\0b", 3));
}

// Takes the length from the span, so zero bytes inside the content are kept in the text.
std::string TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Content given as runs reads the same through every way of writing it: a new file, a file
// written in place, standard output, and one buffer.
TEST(SparseBytes, EveryWriterGivesTheRunsWithZeroBytesBetweenAndAfter) {
  // A content is its total length and then runs of an offset and bytes. Length 6 with "ab" at 0
  // and "c" at 5 reads as "ab", three zeros, "c". In the last case, with B for kHoleBlockSize, "x"
  // stands at B + 1 of 3B bytes, which leaves 3B - (B + 1) - 1 = 2B - 2 zeros after it.
  const struct {
    const char* name;
    SparseBytes content;
    std::string expected;
  } cases[] = {
      {"nothing", {0, {}}, ""},
      {"zeros only", {5, {}}, std::string(5, '\0')},
      {"a run at each end", {6, {{0, {'a', 'b'}}, {5, {'c'}}}}, std::string("ab\0\0\0c", 6)},
      {"runs that touch, zeros after", {5, {{1, {'a'}}, {2, {'b'}}}}, std::string("\0ab\0\0", 5)},
      {"zeros longer than a block of holes",
       {kHoleBlockSize * 3, {{kHoleBlockSize + 1, {'x'}}}},
       std::string(kHoleBlockSize + 1, '\0') + "x" + std::string(kHoleBlockSize * 2 - 2, '\0')},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // A folder for each case, so "new.bin" is really new and the locked folder of one case does
    // not get in the way of the next.
    TempDir dir;
    EXPECT_EQ(TextOf(FlatBytes(each.content).value()), each.expected);
    ASSERT_TRUE(WriteFileAtomically(dir / "new.bin", each.content));
    EXPECT_EQ(ReadFileBytes(dir / "new.bin"), each.expected);
    EXPECT_EQ(CapturedStandardOutput(dir, [&] { return WriteToStandardOutput(each.content); }),
              each.expected);
#ifndef _WIN32
    // Written in place, over a longer file whose bytes must all go.
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    // Four blocks of '#' are longer than the longest case, three blocks. A writer that skipped
    // over zeros without clearing what lay there, or did not shorten the file, would leave some of
    // them visible.
    WriteFileBytes(locked / "old.bin", std::string(kHoleBlockSize * 4, '#'));
    ::chmod((locked / "old.bin").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    // As an ordinary user the child can't create a file in the locked folder, which forces the
    // write in place.
    ExpectInChild(
        [&]() -> std::string {
          auto written = WriteFileAtomically(locked / "old.bin", each.content);
          return written ? "" : DescribeIoFailure(written.error());
        },
        Privileges::Dropped);
    EXPECT_EQ(ReadFileBytes(locked / "old.bin"), each.expected);
#endif
  }
}

// A long file of few bytes other than zero takes the room of those bytes only, from a buffer
// and from runs alike, and reads back the same.
TEST(WriteFileAtomically, ZeroBlocksAreLeftAsHolesThatReadAsZero) {
  TempDir dir;
  constexpr std::size_t kLength = std::size_t{64} << 20;
  Bytes buffer = ZeroBytes(kLength);
  buffer[5] = 1;                  // in the first block
  buffer[kLength / 2 + 100] = 2;  // in one of the middle
  buffer[kLength - 1] = 3;        // in the last
  // The second run starts at 64 MiB / 3, rounded down to 22369621, so it does not begin on a block
  // boundary.
  const SparseBytes runs{kLength, {{7, {4}}, {kLength / 3, {5, 6}}}};
  ASSERT_TRUE(WriteFileAtomically(dir / "buffer.bin", buffer));
  ASSERT_TRUE(WriteFileAtomically(dir / "runs.bin", runs));
  // Compared with == inside EXPECT_TRUE, so that a mismatch does not print two texts of 64 MiB.
  EXPECT_TRUE(ReadFileBytes(dir / "buffer.bin") == TextOf(buffer));
  EXPECT_TRUE(ReadFileBytes(dir / "runs.bin") == TextOf(FlatBytes(runs).value()));
  // The comparisons above can't tell a hole from zeros that were written out, since both read the
  // same; this looks at the files themselves.
  testing::ExpectHoles(dir / "buffer.bin");
  testing::ExpectHoles(dir / "runs.bin");
}

// Opening must never wait for a FIFO's writer; readers of tables, of object-ID files and of
// the settings store all refuse what is not a regular file.
TEST(DiskFile, OnlyRegularFilesOpenAndAFifoNeverWaits) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  const BoundSocket socket(dir / "socket");
  ASSERT_TRUE(socket.bound());
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a wrong
  // open would run into the child's alarm.
  ExpectInChild([&]() -> std::string {
    for (const fs::path& path : {fifo, fs::path("/dev/null"), dir / "socket"}) {
      // Both modes give the same refusal: CreateEmpty is for a name that is missing and does not
      // make a special file acceptable.
      for (const MissingFile missing : {MissingFile::Fail, MissingFile::CreateEmpty}) {
        auto opened = DiskFile::Open(path, missing);
        if (opened || opened.error().code != IoError::NotRegular) {
          return path.string() + " was not refused as not regular";
        }
        if (DescribeIoFailure(opened.error()) !=
            "cannot open " + path.string() + ": it is not a regular file") {
          return "message: " + DescribeIoFailure(opened.error());
        }
      }
    }
    return "";
  });
  EXPECT_TRUE(fs::is_fifo(fifo));
#endif
}

#ifndef _WIN32
// A failed read comes back as its message in angle brackets, so a comparison with the expected
// content fails and the text returned by the check can show why.
std::string ContentOf(const RandomAccessFile& file) {
  auto bytes = ReadWholeFile(file);
  if (!bytes) return "<" + DescribeIoFailure(bytes.error()) + ">";
  return std::string(bytes->begin(), bytes->end());
}
#endif

TEST(OpenInput, ReadsPipesFifosAndDevicesWhole) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  WriteFileBytes(dir / "table.bin", "plain");
  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  // At 300 KiB against the 64 KiB that a Linux pipe holds by default, one read can't fetch it all;
  // the reader has to go on until the end.
  const std::string large(std::size_t{300} * 1024, 'L');  // more than a pipe holds at once
  ExpectInChild([&]() -> std::string {
    auto regular = OpenInput(dir / "table.bin");
    // A regular file must come back as a DiskFile and not as some other kind of RandomAccessFile,
    // as a stream's content may.
    if (!regular || dynamic_cast<DiskFile*>(regular->get()) == nullptr) {
      return "a regular file is not opened as a DiskFile";
    }
    if (ContentOf(**regular) != "plain") return "regular file: " + ContentOf(**regular);

    // Made inside the child, because fork copies just the calling thread: the writing thread of a
    // pipe made in the parent would not run here.
    const FilledPipe pipe(large);
    auto piped = OpenInput(pipe.path());
    if (!piped) return "pipe: " + DescribeIoFailure(piped.error());
    if (ContentOf(**piped) != large) return "the pipe was not read whole";

    // /dev/stdin on a pipe, as in "make | cutseq list /dev/stdin".
    const FilledPipe standardInput("from stdin");
    // Puts the pipe's reading end at descriptor 0, which is what /dev/stdin leads to.
    if (::dup2(standardInput.readEnd(), STDIN_FILENO) < 0) return "cannot redirect stdin";
    auto input = OpenInput("/dev/stdin");
    if (!input || ContentOf(**input) != "from stdin") return "/dev/stdin was not read whole";

    // A FIFO with a writer, whose bytes come before or after it is opened. The test keeps a
    // reading end of its own, so that the bytes stay in the FIFO whichever comes first.
    const int keptReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for writing fails while nobody reads, so the kept reader must be opened
    // first. The flag is then cleared on the writer: the loop below writes more than the FIFO
    // holds and must wait for room instead of failing.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (keptReader < 0 || writer < 0 || ::fcntl(writer, F_SETFL, 0) != 0) return "FIFO set-up";
    // Starts as a failure and is filled in by the reader thread; it is read again after the join,
    // so the two threads do not touch it at once.
    Result<std::unique_ptr<RandomAccessFile>, IoFailure> fromFifo = IoFailure{};
    std::thread reader([&] { fromFifo = OpenInput(fifo); });
    // A write may take just a part of the bytes, so the loop moves on by the number taken until
    // none are left.
    for (std::string_view rest = large; !rest.empty();) {
      const ssize_t written = ::write(writer, rest.data(), rest.size());
      if (written <= 0) return "cannot write the FIFO";
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(writer);
    // The writer must be closed before this join: the reader sees the end of the FIFO once no
    // writing end is open, and would otherwise wait for more.
    reader.join();
    ::close(keptReader);
    if (!fromFifo) return "FIFO: " + DescribeIoFailure(fromFifo.error());
    if (ContentOf(**fromFifo) != large) return "the FIFO was not read whole";

    // A device that ends at once is an empty input, not an error, unlike the empty pipe in the
    // next test.
    auto null = OpenInput("/dev/null");
    if (!null || (*null)->Size() != 0u) return "/dev/null does not read as empty";
    return "";
  });
#endif
}

TEST(OpenInput, RefusesWhatCannotBeReadWholeWithoutWaiting) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixStreamsOnly;
#else
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_TRUE(testing::MakeFifo(fifo));
  const BoundSocket socket(dir / "socket");
  ASSERT_TRUE(socket.bound());
  ExpectInChild([&]() -> std::string {
    // Its writer closes the pipe without writing, so the reader meets the end straight away. That
    // is reported as NoWriter, the same as a FIFO that nobody has opened for writing.
    const FilledPipe emptyPipe("");
    // /dev/zero has no end, so the limit stops it: 1 << 20 is 1 MiB, which keeps the case quick,
    // and going past it is reported as NoMemory.
    const struct {
      fs::path path;
      std::uint64_t limit;
      IoError code;
      std::string reason;
    } cases[] = {
        {fifo, kMaxStreamInput, IoError::NoWriter, "no program wrote anything to it"},
        {emptyPipe.path(), kMaxStreamInput, IoError::NoWriter, "no program wrote anything to it"},
        {dir / "socket", kMaxStreamInput, IoError::NotRegular, "it is not a regular file"},
        {dir.path(), kMaxStreamInput, IoError::IsDirectory, "it is a folder, not a file"},
        {dir / "missing", kMaxStreamInput, IoError::NotFound, "no such file or folder"},
        {"/dev/zero", 1 << 20, IoError::NoMemory, "not enough memory to hold it"},
    };
    // All six cases share the child's one alarm of ten seconds, so giving up on the silent FIFO
    // has to take less than that.
    for (const auto& c : cases) {
      auto opened = OpenInput(c.path, c.limit);
      if (opened) return c.path.string() + " was opened";
      // Compares the end of the message, since the path that comes before the reason changes with
      // the temporary folder.
      if (opened.error().code != c.code || !DescribeIoFailure(opened.error()).ends_with(c.reason)) {
        return c.path.string() + ": " + DescribeIoFailure(opened.error());
      }
    }
    return "";
  });
#endif
}

// A package may declare 2 GiB and give five bytes: its buffer must not cost 2 GiB of memory.
TEST(Bytes, ALargeZeroBufferTakesNoMemoryUntilWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "it measures resident memory through /proc";
#else
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer fills and shadows every allocation";
  }
  // The second number in statm is the count of resident pages, so it is multiplied by the page
  // size to give bytes.
  auto residentBytes = [] {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  };
  constexpr std::size_t kDeclared = std::size_t{2} << 30;
  const std::uint64_t before = residentBytes();
  Bytes buffer = ZeroBytes(kDeclared);
  // Writing the first and the last byte brings in the pages at both ends and shows that the whole
  // declared length is usable.
  buffer[0] = 1;
  buffer[kDeclared - 1] = 2;
  const std::uint64_t after = residentBytes();
  // Both values are unsigned: if memory shrank meanwhile, std::min makes the difference 0 instead
  // of a huge wrapped number. The 64 MiB leave room for other allocations and are still far below
  // 2 GiB.
  EXPECT_LT(after - std::min(after, before), std::uint64_t{64} << 20);
  EXPECT_EQ(buffer.size(), kDeclared);
  // Comes after the measurement, because reading can make pages resident too. The step is 33554432
  // + 7 bytes, so 64 places are sampled, and the odd 7 moves each one to another position within
  // its page.
  for (std::size_t offset = 1; offset < kDeclared - 1; offset += kDeclared / 64 + 7) {
    ASSERT_EQ(buffer[offset], 0) << offset;
  }
#endif
}

TEST(Bytes, NewBytesAreZeroAndGivenValuesStay) {
  Bytes grown;
  grown.resize(5);
  EXPECT_EQ(grown, Bytes(5, 0));
  // Parentheses mean three bytes of value 7; braces, as in the expected value, would list the
  // bytes themselves.
  const Bytes filled(3, 7);
  EXPECT_EQ(filled, (Bytes{7, 7, 7}));
  Bytes appended{1};
  appended.resize(3, 9);
  EXPECT_EQ(appended, (Bytes{1, 9, 9}));
  // Adding an element without a value must give zero as well: 100 of them follow the three bytes
  // already there.
  for (std::size_t i = 0; i < 100; ++i) appended.emplace_back();
  EXPECT_EQ(std::count(appended.begin() + 3, appended.end(), 0), 100);
  // Bytes made shorter and grown again within their memory are zero again, not what they held.
  Bytes regrown = ZeroBytes(8);
  // After resize(2) the first two places still hold 0xAB, and the other six must be zeroed by
  // resize(8). Once cleared, emplace_back takes place 0 and resize(4) takes places 1 to 3, so an
  // old 0xAB would show at 0 or 1 if either call left the memory as it was.
  std::fill(regrown.begin(), regrown.end(), 0xAB);
  regrown.resize(2);
  regrown.resize(8);
  regrown.clear();
  regrown.emplace_back();
  regrown.resize(4);
  EXPECT_EQ(regrown, Bytes(4, 0));
}

TEST(WriteFileAtomically, WritesThroughSymbolicLinksAlsoToAFileNotYetThere) {
#ifdef _WIN32
  GTEST_SKIP() << "making symbolic links needs a privilege on Windows, and Wine has none";
#else
  TempDir dir;
  const Bytes bytes{'n', 'e', 'w'};
  // A relative link target counts from the link's own folder, not from the current one, so the
  // write must resolve it there to reach existing.bin.
  fs::create_symlink("existing.bin", dir / "to-existing");
  WriteFileBytes(dir / "existing.bin", "old content");
  ASSERT_TRUE(WriteFileAtomically(dir / "to-existing", bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "to-existing"));
  EXPECT_EQ(ReadFileBytes(dir / "existing.bin"), "new");

  // The link's target does not exist yet: the write must create later.bin and leave the link in
  // place.
  fs::create_symlink("later.bin", dir / "dangling");
  ASSERT_TRUE(WriteFileAtomically(dir / "dangling", bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(ReadFileBytes(dir / "later.bin"), "new");

  // Two links that lead to each other have no final target, so following them must end in a
  // failure and not go on for ever.
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  EXPECT_FALSE(WriteFileAtomically(dir / "loop-a", bytes));
#endif
}

TEST(DescribeIoFailure, PathsAreShownOnOneLineWithTheirBytes) {
#ifdef _WIN32
  // A Windows path holds characters, never bytes that are not UTF-8.
  const IoFailure failure{IoOperation::Write, IoError::AccessDenied, u8"/tmp/out\n\u00FF.bin",
                          EACCES};
  // The line break is escaped, but U+00FF is valid text and stays as its two UTF-8 bytes, C3 BF.
  EXPECT_EQ(DescribeIoFailure(failure), "cannot write /tmp/out\\n\xC3\xBF.bin: access denied");
#else
  // A POSIX path may hold any byte but zero. The line break is written as \n to keep the message
  // on one line, and the lone byte FF, which is not valid UTF-8, as \xFF.
  const IoFailure failure{IoOperation::Write, IoError::AccessDenied, "/tmp/out\n\xFF.bin", EACCES};
  EXPECT_EQ(DescribeIoFailure(failure), "cannot write /tmp/out\\n\\xFF.bin: access denied");
#endif
}

#ifdef _WIN32
// Windows' calls refuse a path of MAX_PATH characters or more in any form but "\\?\", which they
// take at any length: the program gives such paths in that form, and others as they are.
TEST(SystemPath, LongPathsTakeTheExtendedForm) {
  // 300 characters exceed MAX_PATH (260) whatever stands in front of them.
  const std::wstring longName(300, L'x');
  const std::wstring relative = (fs::current_path() / longName).wstring();
  // The extended form switches off Windows' own handling of slashes and dots, so a long path has
  // to be made absolute and tidy first: "C:/games/./old/../x..." becomes "\\?\C:\games\x...". A
  // share takes "\\?\UNC\" in place of its two backslashes. Paths that already start with "\\?\"
  // or "\\.\" are kept, and so are short ones, with their slashes and dots.
  const struct {
    std::wstring given;
    std::wstring expected;
  } cases[] = {
      {L"short.bin", L"short.bin"},
      {L"C:/games/./cutseq.bin", L"C:/games/./cutseq.bin"},
      {L"C:\\" + longName, L"\\\\?\\C:\\" + longName},
      {L"C:/games/./old/../" + longName, L"\\\\?\\C:\\games\\" + longName},
      {longName, L"\\\\?\\" + relative},
      {L"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
      {L"\\\\?\\C:\\" + longName, L"\\\\?\\C:\\" + longName},
      {L"\\\\.\\pipe\\" + longName, L"\\\\.\\pipe\\" + longName},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(platform::SystemPath(each.given), each.expected) << fs::path(each.given).string();
  }
}
#endif

// Settings and cache each have their own variable; a value that is no absolute path would follow
// the current folder, so it is passed over for the next place.
#ifdef _WIN32
TEST(UserFolder, SettingsRoamAndTheCacheStaysOnTheMachine) {
  const char* roaming = std::getenv("APPDATA");
  const char* local = std::getenv("LOCALAPPDATA");
  ASSERT_TRUE(roaming != nullptr && local != nullptr);
  // Copied into paths before the loop changes the variables, after which the pointers from getenv
  // may no longer be valid.
  const fs::path knownRoaming = roaming;
  const fs::path knownLocal = local;
  struct Case {
    const char* appData;
    const char* localAppData;
    fs::path settings;
    fs::path cache;
  };
  // Relative and unset values are expected to give the folders that the variables named at the
  // start, so UserFolder has to learn them from somewhere other than the variables.
  const Case cases[] = {
      {"C:\\Users\\ana\\AppData\\Roaming", "D:\\Local", "C:\\Users\\ana\\AppData\\Roaming\\quindle",
       "D:\\Local\\quindle"},
      {"relative", "relative", knownRoaming / "quindle", knownLocal / "quindle"},
      {nullptr, nullptr, knownRoaming / "quindle", knownLocal / "quindle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appData == nullptr ? "(unset)" : c.appData);
    const testing::ScopedVariable appData("APPDATA", c.appData);
    const testing::ScopedVariable localAppData("LOCALAPPDATA", c.localAppData);
    EXPECT_EQ(UserFolder(UserFolderKind::Settings), c.settings);
    EXPECT_EQ(UserFolder(UserFolderKind::Cache), c.cache);
  }
}
#else
TEST(UserFolder, FollowsTheDesktopVariablesThenTheHomeFolder) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user != nullptr);
  // Copied at once, because getpwuid returns a shared record that a later call may overwrite.
  const fs::path passwordHome = user->pw_dir;
  struct Case {
    const char* xdgConfigHome;  // nullptr: unset
    const char* xdgCacheHome;
    const char* home;
    fs::path settings;
    fs::path cache;
  };
  // The order of the places is the XDG variable, then HOME, then the password database, and an
  // empty, unset or relative value moves on to the next. With "cfg" and HOME "/home/ana" the
  // settings go to /home/ana/.config/quindle; with HOME "home/ana" as well, to .config/quindle
  // under the password entry's folder. In the "/c" case both kinds share one folder, and the empty
  // HOME does not matter.
  const Case cases[] = {
      {"/srv/cfg", "/var/cache/ana", "/home/ana", "/srv/cfg/quindle", "/var/cache/ana/quindle"},
      {"", "", "/home/ana", "/home/ana/.config/quindle", "/home/ana/.cache/quindle"},
      {nullptr, nullptr, "/home/ana", "/home/ana/.config/quindle", "/home/ana/.cache/quindle"},
      {"cfg", "./cache", "/home/ana", "/home/ana/.config/quindle", "/home/ana/.cache/quindle"},
      {"/c", "/c", "", "/c/quindle", "/c/quindle"},
      // No usable HOME: the password database knows the user's home folder.
      {"", "", "", passwordHome / ".config/quindle", passwordHome / ".cache/quindle"},
      {nullptr, nullptr, "home/ana", passwordHome / ".config/quindle",
       passwordHome / ".cache/quindle"},
      {nullptr, nullptr, nullptr, passwordHome / ".config/quindle",
       passwordHome / ".cache/quindle"},
  };
  for (const Case& c : cases) {
    // A null pointer can't be made into a std::string, so an unset variable gets a label of its
    // own.
    SCOPED_TRACE(std::string(c.home == nullptr ? "(unset)" : c.home) + " " +
                 (c.xdgCacheHome == nullptr ? "(unset)" : c.xdgCacheHome));
    // All three variables are set or unset for each case, so that the developer's own environment
    // can't decide the result.
    const testing::ScopedVariable config("XDG_CONFIG_HOME", c.xdgConfigHome);
    const testing::ScopedVariable cache("XDG_CACHE_HOME", c.xdgCacheHome);
    const testing::ScopedVariable home("HOME", c.home);
    EXPECT_EQ(UserFolder(UserFolderKind::Settings), c.settings);
    EXPECT_EQ(UserFolder(UserFolderKind::Cache), c.cache);
  }
}
#endif

}  // namespace
}  // namespace quindle
