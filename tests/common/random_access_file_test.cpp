// The contract of positioned reads, checked against every implementation of RandomAccessFile.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/io.h"
#ifndef _WIN32
#include "tests/common/filled_pipe.h"
#endif
#include "testsupport/files.h"
#include "testsupport/recording_file.h"
#ifdef _WIN32
#include <thread>

// Included last: its macros take names that other headers use.
#include <windows.h>
#endif

namespace quindle {
namespace {

using testing::TempDir;

// The suite asks one thing of a maker: Make(content) gives a file holding content, or null if it
// could not be made. A new implementation needs a maker here and an entry in Implementations.
struct MemoryFileMaker {
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    return std::make_unique<MemoryFile>(content);
  }
};

struct DiskFileMaker {
  // A member, so that the folder lasts as long as the fixture, which outlives the file a test body
  // opens. Each Make writes the same file.bin, so a test lets go of one file before it makes the
  // next.
  TempDir dir;
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    testing::WriteFileBytes(dir / "file.bin", content);
    auto file = DiskFile::Open(dir / "file.bin");
    if (!file) return nullptr;
    return std::move(file).value();
  }
};

// A pipe read whole, as OpenInput gives it for a pipe, a FIFO or /dev/stdin, and on Windows for
// a named pipe (never empty: an empty pipe is refused).
#ifdef _WIN32
struct StreamInputMaker {
  // A named pipe whose server writes content and then ends the connection.
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    // With the process id, this gives each call its own name: pipe names are shared by the whole
    // machine, and test processes may run side by side.
    static int count = 0;
    const std::wstring name = L"\\\\.\\pipe\\quindle-contract-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(count++);
    const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) return nullptr;
    // Writing needs its own thread, since content may be larger than the 4096-byte buffers and
    // WriteFile then waits for OpenInput to read. The flush waits until the reader has taken
    // everything, because disconnecting discards unread bytes.
    std::thread writer([&] {
      // A client that connects before this call makes it fail with ERROR_PIPE_CONNECTED, which
      // still means a usable connection.
      if (!::ConnectNamedPipe(server, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) return;
      for (std::size_t done = 0; done < content.size();) {
        DWORD written = 0;
        if (!::WriteFile(server, content.data() + done, static_cast<DWORD>(content.size() - done),
                         &written, nullptr)) {
          return;
        }
        done += written;
      }
      ::FlushFileBuffers(server);
      ::DisconnectNamedPipe(server);
    });
    auto file = OpenInput(name);
    if (!file) {  // the server still waits for a program to connect
      const HANDLE wake =
          ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (wake != INVALID_HANDLE_VALUE) ::CloseHandle(wake);
    }
    // The thread uses content and server by reference, so it must end before the handle is closed
    // and Make returns.
    writer.join();
    ::CloseHandle(server);
    if (!file) return nullptr;
    return std::move(file).value();
  }
};
#else
struct StreamInputMaker {
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    // The pipe is gone when Make returns, so the file given back must already hold all the bytes.
    const testing::FilledPipe pipe(std::string(content.begin(), content.end()));
    auto file = OpenInput(pipe.path());
    if (!file) return nullptr;
    return std::move(file).value();
  }
};
#endif

struct RecordingFileMaker {
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    return std::make_unique<testing::RecordingFile>(content);
  }
};

template <typename Maker>
class RandomAccessFileContract : public ::testing::Test {
 protected:
  // Byte i is 7i + 3 modulo 256: 3, 10, 17 and so on. Values repeat only after 256 bytes, so a
  // read at a wrong offset shows.
  static Bytes Pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  }

  // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
  // here and each test checks for null itself before using the file.
  std::unique_ptr<RandomAccessFile> Make(const Bytes& content) {
    auto file = maker_.Make(content);
    EXPECT_NE(file, nullptr);
    return file;
  }

 private:
  Maker maker_;
};

using Implementations =
    ::testing::Types<MemoryFileMaker, DiskFileMaker, StreamInputMaker, RecordingFileMaker>;
TYPED_TEST_SUITE(RandomAccessFileContract, Implementations);

TYPED_TEST(RandomAccessFileContract, SizeIsTheContentLength) {
  // Starts at 1 because an empty pipe is refused; 100000 bytes do not fit the Windows pipe's
  // buffers at once.
  for (const std::size_t length : {1u, 360u, 100000u}) {
    const auto file = this->Make(this->Pattern(length));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), length);
  }
}

// Every offset, with reads that end inside the file, at its end and past it.
TYPED_TEST(RandomAccessFileContract, ReadsGiveTheBytesAtTheirOffsetAndStopAtTheEnd) {
  const Bytes content = this->Pattern(64);
  const auto file = this->Make(content);
  ASSERT_NE(file, nullptr);
  for (std::size_t offset = 0; offset <= content.size(); ++offset) {
    for (const std::size_t length : {1u, 5u, 64u, 100u}) {
      // 0xEE does not occur in the first 64 bytes of the pattern, so an untouched byte cannot pass
      // for one that was read.
      Bytes out(length, 0xEE);
      auto got = file->ReadAt(offset, out);
      ASSERT_TRUE(got) << offset;
      // At offset 62 a read of 5 gives min(5, 64 - 62) = 2 bytes; at offset 64 it gives 0, which
      // is a success and not an error.
      const std::size_t expected = std::min(length, content.size() - offset);
      ASSERT_EQ(got.value(), expected) << offset << " " << length;
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected),
                             content.begin() + static_cast<std::ptrdiff_t>(offset)))
          << offset << " " << length;
      // Bytes past what was read are left as they were.
      EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(expected), out.end(),
                              [](std::uint8_t b) { return b == 0xEE; }))
          << offset << " " << length;
    }
  }
}

TYPED_TEST(RandomAccessFileContract, ReadsPastTheEndAndEmptyReadsGiveNothing) {
  const auto file = this->Make(this->Pattern(10));
  ASSERT_NE(file, nullptr);
  Bytes out(4, 0xEE);
  // The end itself, one past it, then offsets beyond 32 bits and at the signed and unsigned 64-bit
  // limits. For the last, offset plus length wraps round: 2^64 - 1 + 4 becomes 3, which a bounds
  // check by addition would take as inside the file.
  for (const std::uint64_t offset : {std::uint64_t{10}, std::uint64_t{11}, std::uint64_t{1} << 40,
                                     ~std::uint64_t{0} >> 1, ~std::uint64_t{0}}) {
    auto got = file->ReadAt(offset, out);
    ASSERT_TRUE(got) << offset;
    EXPECT_EQ(got.value(), 0u) << offset;
  }
  EXPECT_EQ(out, Bytes(4, 0xEE));
  EXPECT_EQ(file->ReadAt(3, std::span<std::uint8_t>()).value(), 0u);
}

// A read has no position of its own: the same offset gives the same bytes in any order.
TYPED_TEST(RandomAccessFileContract, ReadsKeepNoPosition) {
  const Bytes content = this->Pattern(32);
  const auto file = this->Make(content);
  ASSERT_NE(file, nullptr);
  Bytes late(4), early(4), again(4);
  ASSERT_TRUE(file->ReadAt(20, late));
  ASSERT_TRUE(file->ReadAt(2, early));
  ASSERT_TRUE(file->ReadAt(20, again));
  EXPECT_EQ(late, again);
  EXPECT_EQ(early, Bytes(content.begin() + 2, content.begin() + 6));
}

TYPED_TEST(RandomAccessFileContract, ZeroFilledReadsAndWholeReads) {
  const Bytes content = this->Pattern(6);
  const auto file = this->Make(content);
  ASSERT_NE(file, nullptr);
  // Filled with 0xEE so that the three zeros expected after the two bytes left at offset 4 must
  // have been written by the call.
  Bytes out(5, 0xEE);
  ASSERT_TRUE(ReadAtZeroFilled(*file, 4, out));
  EXPECT_EQ(out, (Bytes{content[4], content[5], 0, 0, 0}));
  EXPECT_EQ(ReadWholeFile(*file).value(), content);
}

}  // namespace
}  // namespace quindle
