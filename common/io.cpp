/*
 * Moves whole contents between memory, disk files and standard streams through
 * platform::SystemFile. An input is opened first and sorted by kind afterwards: a regular file
 * stays on disk and is read at offsets, while a pipe or a character device is drained into memory,
 * so callers hold a RandomAccessFile either way. An output, flat or sparse, is first reduced to a
 * FileContent, and what stands at the target then decides between renaming a temporary file over
 * it and writing into it as it is. A FileContent only views the caller's bytes, so those must
 * outlive the write.
 */
#include "common/io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/platform.h"
#include "common/text.h"

namespace quindle {
namespace {

// Bounds FollowLinks, so that links a -> b -> a end after 40 reads. The path reached by then is
// used as it is, even if it is still a link.
constexpr int kMaxSymlinkHops = 40;

// The operation is Read, so that the message becomes "cannot read ...: not enough memory to hold
// it". An empty path is allowed and is worded as "the file".
IoFailure NoMemoryFailure(const std::filesystem::path& path) {
  return IoFailure{IoOperation::Read, IoError::NoMemory, path, ENOMEM};
}

// Adds chunk to bytes, within maxBytes and memory.
Status<IoFailure> Append(Bytes& bytes, std::span<const std::uint8_t> chunk, std::uint64_t maxBytes,
                         const std::filesystem::path& path) {
  // Checked before growing, so bytes never holds more than maxBytes. With a limit of 100 and 60
  // bytes held, a chunk of 40 still fits and one of 41 fails.
  if (bytes.size() + chunk.size() > maxBytes) return NoMemoryFailure(path);
  // Growing a vector throws bad_alloc where memory runs out and length_error past its largest
  // size. Both become the same failure here, so no exception leaves the read loop.
  try {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  } catch (const std::bad_alloc&) {
    return NoMemoryFailure(path);
  } catch (const std::length_error&) {
    return NoMemoryFailure(path);
  }
  return kOk;
}

// Reads a stream front to back. A FIFO or a pipe that ends without giving a byte had no writer,
// or one that failed before writing: say so rather than read it as an empty file and blame the
// data. (Its read does not wait where no program holds it for writing.)
Result<Bytes, IoFailure> ReadStreamWhole(const platform::SystemFile& stream,
                                         platform::FileKind kind, const std::filesystem::path& path,
                                         std::uint64_t maxBytes) {
  constexpr std::size_t kChunk = std::size_t{64} * 1024;
  std::array<std::uint8_t, kChunk> chunk{};
  Bytes bytes;
  for (;;) {
    // A read may give less than a full chunk, as pipes often do; only a count of zero ends the
    // loop. Just the first got.value() bytes are added, since the rest of chunk is left from
    // earlier reads.
    auto got = stream.ReadNext(chunk);
    if (!got) return got.error();
    if (got.value() == 0) break;
    auto added = Append(bytes, std::span(chunk).first(got.value()), maxBytes, path);
    if (!added) return added.error();
  }
  // A character device that gives nothing passes this check and yields an empty buffer. The system
  // error is 0 because no call failed.
  if (bytes.empty() && kind == platform::FileKind::Fifo) {
    return IoFailure{IoOperation::Read, IoError::NoWriter, path, 0};
  }
  return bytes;
}

// Follows symbolic links to the file they name, as editors do, also where that file does not
// exist yet; a loop of links ends in a failure when the file is used.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  std::error_code linkError;
  // is_symlink gives false for a path that does not exist, so a link to a missing file ends the
  // loop at the missing name, which a write can then create.
  for (int hop = 0; hop < kMaxSymlinkHops && std::filesystem::is_symlink(target, linkError);
       ++hop) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, linkError);
    if (linkError) break;
    // A relative link counts from the folder that holds the link, not from the current one:
    // /a/link naming ../b/x leads to /a/../b/x.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// What a write puts into a file: its length, and the pieces that may hold bytes other than
// zero, in offset order and apart; every other byte is zero.
struct Piece {
  std::uint64_t offset = 0;
  // A view into the caller's buffer or into a SparseBytes run; nothing is copied.
  std::span<const std::uint8_t> bytes;
};
// The pieces must lie within length. WriteInOrder depends on their order, because its position
// only moves forward.
struct FileContent {
  std::uint64_t length = 0;
  std::vector<Piece> pieces;
};

// Serves as the pattern that FirstNonZeroByte compares with, so its stride is the hole block size.
constexpr std::array<std::uint8_t, kHoleBlockSize> kZeroBlock{};
// Zero bytes for writers that cannot leave holes, in pieces of a stream's usual size.
constexpr std::array<std::uint8_t, std::size_t{64} * 1024> kZeroFill{};

// bytes without their zero blocks.
FileContent ContentOf(std::span<const std::uint8_t> bytes) {
  // Ten thousand bytes whose only nonzero byte is at 5000 are looked at as blocks at 0, 4096 and
  // 8192, the last one 1808 bytes long. The result is length 10000 and a single piece of 4096
  // bytes at offset 4096.
  FileContent content{bytes.size(), {}};
  bool inPiece = false;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kHoleBlockSize) {
    const auto block = bytes.subspan(offset, std::min(kHoleBlockSize, bytes.size() - offset));
    if (FirstNonZeroByte(block) == block.size()) {
      inPiece = false;
    } else if (inPiece) {
      Piece& last = content.pieces.back();
      // The block directly follows the last piece in the same buffer, so widening the view joins
      // them without a copy. A zero block in between clears inPiece, and the next block with data
      // starts a new piece.
      last.bytes = std::span(last.bytes.data(), last.bytes.size() + block.size());
    } else {
      content.pieces.push_back({offset, block});
      inPiece = true;
    }
  }
  return content;
}

// Takes the runs as they are, in the order SparseBytes promises, without looking for zero blocks
// inside them. The pieces point into sparse, which must stay alive and unchanged until the write
// ends.
FileContent ContentOf(const SparseBytes& sparse) {
  FileContent content{sparse.length, {}};
  content.pieces.reserve(sparse.runs.size());
  for (const ByteRun& run : sparse.runs) content.pieces.push_back({run.offset, run.bytes});
  return content;
}

// Writes content one byte after another, the zero bytes too, as a stream takes it or as a file
// is overwritten in place.
Status<IoFailure> WriteInOrder(const platform::SystemFile& file, const FileContent& content) {
  // Counts the bytes written so far. One piece of 20 bytes at offset 100 in a content of length
  // 200 goes out as 100 zeros, the 20 bytes, then 80 zeros.
  std::uint64_t position = 0;
  auto zerosUpTo = [&](std::uint64_t end) -> Status<IoFailure> {
    while (position < end) {
      // At most one kZeroFill goes out at a time: a gap of 100000 bytes takes a write of 65536 and
      // one of 34464.
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kZeroFill.size(), end - position));
      if (auto written = file.WriteAll(std::span(kZeroFill).first(count)); !written) {
        return written;
      }
      position += count;
    }
    return kOk;
  };
  for (const Piece& piece : content.pieces) {
    if (auto zeros = zerosUpTo(piece.offset); !zeros) return zeros;
    if (auto written = file.WriteAll(piece.bytes); !written) return written;
    position += piece.bytes.size();
  }
  // The zeros after the last piece, or the whole length where there are no pieces. Nothing is
  // written if the last piece already reaches the end.
  return zerosUpTo(content.length);
}

// Writes content into a new, empty file: each piece at its offset, then the length, which
// leaves the stretches between as holes.
Status<IoFailure> WriteIntoNewFile(const platform::SystemFile& file, const FileContent& content) {
  // This needs a file that starts empty: bytes that no piece covers are never written, so old
  // content there would survive. The final Truncate also grows the file over zeros at its end,
  // which no write reaches.
  for (const Piece& piece : content.pieces) {
    if (auto written = file.WriteAt(piece.offset, piece.bytes); !written) return written;
  }
  return file.Truncate(content.length);
}

// Writes content into a device or a FIFO as it stands, or into a file that its folder does not
// let be replaced. A file is written from its first byte and then cut to length, so that new
// content no longer than the old goes into blocks the file already has, and a full disk cannot
// stop it halfway.
Status<IoFailure> WriteInPlace(const std::filesystem::path& target,
                               const std::filesystem::path& destination, const FileContent& content,
                               platform::FileKind kind) {
  // Opens target, the file behind any links, but passes destination for failures, so that messages
  // show the path the caller gave.
  auto file = platform::SystemFile::Open(target, platform::OpenMode::WriteExisting,
                                         IoOperation::Write, destination);
  if (!file) return file.error();
  auto written = WriteInOrder(file.value(), content);
  // Only a regular file has a length to cut. The cut comes after the content, as it removes what
  // is left of a longer old file.
  if (written && kind == platform::FileKind::Regular) {
    written = file->Truncate(content.length).and_then([&](std::monostate) {
      return file->FlushToDisk();
    });
  }
  if (!written) return written;
  // The result of closing is passed on, since a system may report a failed write only then. After
  // an earlier failure that one is returned instead.
  return file->Close();
}

// Writes content to a new temporary file beside target and renames it over target.
Result<std::monostate, IoFailure> ReplaceWhole(platform::SystemFile temporaryFile,
                                               const std::filesystem::path& temporary,
                                               const std::filesystem::path& target,
                                               const std::filesystem::path& destination,
                                               const FileContent& content) {
  // Each and_then runs only if the step before it succeeded, so the rename is reached only when
  // the content is written, flushed and closed. Renaming before the flush could leave the target's
  // name on incomplete data after a crash.
  auto replaced = WriteIntoNewFile(temporaryFile, content)
                      .and_then([&](std::monostate) { return temporaryFile.FlushToDisk(); })
                      .and_then([&](std::monostate) { return temporaryFile.Close(); })
                      .and_then([&](std::monostate) {
                        return platform::ReplaceFile(temporary, target, destination);
                      });
  // Whichever step failed, the temporary file should not stay behind. replaced still holds the
  // first failure, and that is what the caller gets.
  if (!replaced) platform::RemoveFile(temporary);
  return replaced;
}

}  // namespace

std::string DescribeIoFailure(const IoFailure& failure) {
  // Stands for IoOperation::Open; the two tests below replace it for the other operations.
  const char* verb = "open";
  if (failure.operation == IoOperation::Read) verb = "read";
  if (failure.operation == IoOperation::Write) verb = "write";
  std::string reason = "the system reported an error";
  // Has no default case, so that a compiler can warn when an IoError is added without a text.
  switch (failure.code) {
    case IoError::NotFound:
      reason = "no such file or folder";
      break;
    case IoError::AccessDenied:
      reason = "access denied";
      break;
    case IoError::InUse:
      reason = "another program has it open";
      break;
    case IoError::InvalidName:
      reason = "the name is not a valid Windows file name";
      break;
    case IoError::ReservedName:
      reason = "the name is reserved for a Windows device";
      break;
    case IoError::IsDirectory:
      reason = "it is a folder, not a file";
      break;
    case IoError::NotRegular:
      reason = "it is not a regular file";
      break;
    case IoError::NoMemory:
      reason = "not enough memory to hold it";
      break;
    case IoError::NoSpace:
      reason = "the disk is full";
      break;
    case IoError::NoWriter:
      reason = "no program wrote anything to it";
      break;
    case IoError::NoReader:
      reason = "no program is reading from it";
      break;
    case IoError::Failed:
      // Without a system error the general text set above stays.
      if (failure.systemError != 0) reason = platform::SystemErrorText(failure.systemError);
      break;
  }
  // The path is empty where the failing code did not know one, as in ReadWholeFile.
  const std::string name = failure.path.empty() ? "the file" : PathText(failure.path);
  return std::string("cannot ") + verb + " " + name + ": " + reason;
}

Result<std::size_t, IoFailure> MemoryFile::ReadAt(std::uint64_t offset,
                                                  std::span<std::uint8_t> out) const {
  // Must come before the subtraction below, which is unsigned and would wrap to a huge count for
  // an offset past the end.
  if (offset >= bytes_.size()) return std::size_t{0};
  // Ten bytes read at offset 8 into a buffer of 4 give 2.
  const std::size_t count = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

Result<std::size_t, IoFailure> SparseBytesFile::ReadAt(std::uint64_t offset,
                                                       std::span<std::uint8_t> out) const {
  if (offset >= content_.length) return std::size_t{0};
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), content_.length - offset));
  // Clears the whole answer first, so that only the runs need copying and the stretches between
  // them are already right.
  std::fill_n(out.begin(), count, std::uint8_t{0});
  const std::uint64_t end = offset + count;
  // The runs are in offset order and apart: the first that ends after offset, and on.
  auto run = std::upper_bound(
      content_.runs.begin(), content_.runs.end(), offset,
      [](std::uint64_t at, const ByteRun& each) { return at < each.offset + each.bytes.size(); });
  for (; run != content_.runs.end() && run->offset < end; ++run) {
    // Clips the run to the range asked for. Reading 20 bytes at 95 with a run of 10 bytes at 100
    // gives first 100 and last 110, which land in out at 5 to 14.
    const std::uint64_t first = std::max(run->offset, offset);
    const std::uint64_t last = std::min(run->offset + run->bytes.size(), end);
    std::copy(run->bytes.begin() + static_cast<std::ptrdiff_t>(first - run->offset),
              run->bytes.begin() + static_cast<std::ptrdiff_t>(last - run->offset),
              out.begin() + static_cast<std::ptrdiff_t>(first - offset));
  }
  return count;
}

namespace {

// Why a path that names no regular file cannot be opened as one.
IoFailure KindFailure(platform::FileKind kind, const std::filesystem::path& path) {
  // No system call failed here, so EISDIR is filled in for a folder, and other kinds carry 0.
  if (kind == platform::FileKind::Directory) {
    return IoFailure{IoOperation::Open, IoError::IsDirectory, path, EISDIR};
  }
  return IoFailure{IoOperation::Open, IoError::NotRegular, path, 0};
}

}  // namespace

// Private, because it checks nothing: both callers first make sure that the file is a regular one.
DiskFile::DiskFile(std::unique_ptr<platform::SystemFile> file, std::filesystem::path path)
    : file_(std::move(file)), path_(std::move(path)) {}

Result<std::unique_ptr<DiskFile>, IoFailure> DiskFile::Open(const std::filesystem::path& path,
                                                            MissingFile missing) {
  const auto mode = missing == MissingFile::CreateEmpty ? platform::OpenMode::ReadOrCreate
                                                        : platform::OpenMode::Read;
  auto file = platform::SystemFile::Open(path, mode, IoOperation::Open, path);
  if (!file) return file.error();
  // Asked of the opened file rather than of the path, so the answer holds for the file that will
  // be read even if the path is renamed meanwhile.
  auto kind = file->Kind();
  if (!kind) return kind.error();
  if (kind.value() != platform::FileKind::Regular) return KindFailure(kind.value(), path);
  // Uses new because make_unique cannot reach the private constructor.
  return std::unique_ptr<DiskFile>(
      new DiskFile(std::make_unique<platform::SystemFile>(std::move(file).value()), path));
}

// Defined here because the header only declares SystemFile, and unique_ptr needs the complete type
// to delete it.
DiskFile::~DiskFile() = default;

std::uint64_t DiskFile::Size() const {
  // Asks the file on each call, so the size follows a file that changes. The interface has no
  // failure for a size; a failed query gives 0.
  auto size = file_->Size();
  return size ? size.value() : 0;
}

Result<std::size_t, IoFailure> DiskFile::ReadAt(std::uint64_t offset,
                                                std::span<std::uint8_t> out) const {
  return file_->ReadAt(offset, out);
}

Result<std::unique_ptr<RandomAccessFile>, IoFailure> detail::InputOf(
    platform::SystemFile&& file, const std::filesystem::path& path, std::uint64_t maxStreamBytes) {
  auto kind = file.Kind();
  if (!kind) return kind.error();
  switch (kind.value()) {
    case platform::FileKind::Regular:
      return std::unique_ptr<RandomAccessFile>(
          new DiskFile(std::make_unique<platform::SystemFile>(std::move(file)), path));
    case platform::FileKind::Fifo:
    case platform::FileKind::CharacterDevice:
      // transform wraps the bytes only on success; a failure such as NoWriter or NoMemory passes
      // through unchanged.
      return ReadStreamWhole(file, kind.value(), path, maxStreamBytes).transform([](Bytes bytes) {
        return std::unique_ptr<RandomAccessFile>(std::make_unique<MemoryFile>(std::move(bytes)));
      });
    case platform::FileKind::Directory:
    case platform::FileKind::Other:
      break;
  }
  return KindFailure(kind.value(), path);
}

Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenInput(const std::filesystem::path& path,
                                                               std::uint64_t maxStreamBytes) {
  auto file = platform::SystemFile::Open(path, platform::OpenMode::Read, IoOperation::Open, path);
  if (!file) return file.error();
  return detail::InputOf(std::move(file).value(), path, maxStreamBytes);
}

Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenStandardInput(
    std::uint64_t maxStreamBytes) {
  return detail::InputOf(platform::SystemFile::StandardInput(), kStandardInputName, maxStreamBytes);
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto identity = platform::IdentityOf(a);
  // Where a has no identity the answer is false, so two paths that both cannot be identified do
  // not count as the same file.
  return identity && identity == platform::IdentityOf(b);
}

bool IsStandardInputFile(const std::filesystem::path& path) {
  const auto identity = platform::SystemFile::StandardInput().Identity();
  // The same guard as in IsSameFile: a standard input without an identity matches no path.
  return identity && identity == platform::IdentityOf(path);
}

Status<IoFailure> ReadAtZeroFilled(const RandomAccessFile& file, std::uint64_t offset,
                                   std::span<std::uint8_t> out) {
  auto got = file.ReadAt(offset, out);
  if (!got) return got.error();
  // Sixteen bytes asked at offset 10 of a 20-byte file give 10 from the file and 6 zeros. After a
  // failed read this is not reached, and out must not be used.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got.value()), out.end(), 0);
  return kOk;
}

Result<Bytes, IoFailure> ReadWholeFile(const RandomAccessFile& file) {
  Bytes bytes;
  try {
    bytes.resize(file.Size());
  } catch (const std::bad_alloc&) {
    // A RandomAccessFile does not tell its path, so the failure carries none.
    return NoMemoryFailure({});
  } catch (const std::length_error&) {
    return NoMemoryFailure({});
  }
  auto got = file.ReadAt(0, bytes);
  if (!got) return got.error();
  // Shortens the buffer where the file gave fewer bytes than Size announced, for instance because
  // it was cut in between. Bytes added after Size was asked are not read.
  bytes.resize(got.value());
  return bytes;
}

namespace {

Status<IoFailure> WriteContent(const std::filesystem::path& destination,
                               const FileContent& content) {
  // Everything below works on the file behind the links, so the links themselves stay in place;
  // destination is kept for the failures.
  const std::filesystem::path target = FollowLinks(destination);

  // Used only for a new file. An existing one hands its own mode to the temporary file below, so
  // that replacing it keeps its permissions.
  unsigned mode = platform::DefaultFileMode();
  bool exists = false;
  if (auto info = platform::InspectPath(target, destination); info) {
    switch (info->kind) {
      case platform::FileKind::Directory:
        return IoFailure{IoOperation::Write, IoError::IsDirectory, destination, EISDIR};
      case platform::FileKind::Fifo:
      case platform::FileKind::CharacterDevice:
        return WriteInPlace(target, destination, content, info->kind);
      case platform::FileKind::Other:
        return IoFailure{IoOperation::Write, IoError::NotRegular, destination, 0};
      case platform::FileKind::Regular:
        break;
    }
    // Replacing would drop a file that its owner made read-only; refuse as a write would.
    if (!platform::MayWrite(target)) {
      return IoFailure{IoOperation::Write, IoError::AccessDenied, destination, EACCES};
    }
    mode = info->mode;
    exists = true;
  } else if (info.error().code != IoError::NotFound) {
    // Only NotFound means that a new file may be made. With any other failure the kind of the
    // target is unknown, so nothing is written.
    return info.error();
  }

  // A bare name such as out.bin has no parent path, so the current folder is meant. The temporary
  // file has to be in the target's folder because a rename replaces a file in one step only within
  // one file system.
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  auto temporary = platform::SystemFile::CreateTemporary(folder, mode, destination);
  if (!temporary) {
    // The folder takes no new file, but the file itself may still be written.
    if (exists && temporary.error().code == IoError::AccessDenied) {
      // Gives up the whole-or-untouched replacement, so it is kept to this one case. Other
      // failures, such as a full disk, are returned with the existing file unchanged.
      return WriteInPlace(target, destination, content, platform::FileKind::Regular);
    }
    return temporary.error();
  }
  return ReplaceWhole(std::move(temporary->first), temporary->second, target, destination, content);
}

Status<IoFailure> WriteContentToStandardOutput(const FileContent& content) {
  platform::SystemFile output = platform::SystemFile::StandardOutput();
  // Standard output may be a pipe, which has no offsets to write at and no holes, so the zeros are
  // written out too.
  if (auto written = WriteInOrder(output, content); !written) return written;
  return output.Close();
}

}  // namespace

std::size_t FirstNonZeroByte(std::span<const std::uint8_t> bytes) {
  // Whole zero blocks are skipped with memcmp, and only the block where that stops, or a shorter
  // end, is searched byte by byte. With the first nonzero byte at 8197, two blocks are skipped and
  // the search finds 5 in the rest. Empty input gives 0, which is also its size.
  std::size_t at = 0;
  while (bytes.size() - at >= kZeroBlock.size() &&
         std::memcmp(bytes.data() + at, kZeroBlock.data(), kZeroBlock.size()) == 0) {
    at += kZeroBlock.size();
  }
  const auto rest = bytes.subspan(at);
  return at + static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(),
                                                    [](std::uint8_t byte) { return byte != 0; }) -
                                       rest.begin());
}

std::optional<Bytes> FlatBytes(const SparseBytes& content) {
  // Where size_t has 32 bits, the cast below would silently shorten a longer length.
  if (content.length > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  Bytes bytes;
  try {
    bytes = ZeroBytes(static_cast<std::size_t>(content.length));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // The gaps are zero already, so only the runs are copied. Each run must end within
  // content.length, as the copy does not check it.
  for (const ByteRun& run : content.runs) {
    std::copy(run.bytes.begin(), run.bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(run.offset));
  }
  return bytes;
}

Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      std::span<const std::uint8_t> bytes) {
  return WriteContent(destination, ContentOf(bytes));
}

Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      const SparseBytes& content) {
  return WriteContent(destination, ContentOf(content));
}

Status<IoFailure> WriteToStandardOutput(std::span<const std::uint8_t> bytes) {
  // A single piece covers everything: a stream takes every byte, so looking for zero blocks would
  // gain nothing.
  return WriteContentToStandardOutput(FileContent{bytes.size(), {{0, bytes}}});
}

Status<IoFailure> WriteToStandardOutput(const SparseBytes& content) {
  return WriteContentToStandardOutput(ContentOf(content));
}

std::filesystem::path ExecutableDirectory() { return platform::ExecutableDirectory(); }

std::string SystemErrorText(int code) { return platform::SystemErrorText(code); }

std::filesystem::path UserFolder(UserFolderKind kind) {
  constexpr const char* kProgramFolder = "quindle";
  const std::filesystem::path base = platform::UserFolderBase(kind);
  // An empty base is returned as it is; joining the folder name to it would give a relative path
  // inside the current folder.
  return base.empty() ? base : base / kProgramFolder;
}

Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder) {
  return platform::CheckWriteAccess(path, folder);
}

Result<FileLock, IoFailure> FileLock::TakeExclusive(const std::filesystem::path& lockFile,
                                                    bool wait) {
  // The operation is Write although the mode is ReadOrCreate, so a failure reads "cannot write
  // ...", which fits the writers that take this lock.
  auto file = platform::SystemFile::Open(lockFile, platform::OpenMode::ReadOrCreate,
                                         IoOperation::Write, lockFile);
  if (!file) return file.error();
  if (auto locked = file->Lock(true, wait); !locked) return locked.error();
  // The lock belongs to the open file, so the FileLock must own that file for as long as the lock
  // is to last.
  return FileLock(std::make_unique<platform::SystemFile>(std::move(file).value()));
}

Result<FileLock, IoFailure> FileLock::Take(const std::filesystem::path& lockFile) {
  return TakeExclusive(lockFile, true);
}

Result<FileLock, IoFailure> FileLock::TryTake(const std::filesystem::path& lockFile) {
  return TakeExclusive(lockFile, false);
}

std::optional<FileLock> FileLock::TakeSharedIfThere(const std::filesystem::path& lockFile) {
  auto file =
      platform::SystemFile::Open(lockFile, platform::OpenMode::Read, IoOperation::Read, lockFile);
  // A missing file, one that cannot be opened and a failed lock all give nullopt without a reason,
  // so the caller cannot tell them apart.
  if (!file || !file->Lock(false)) return std::nullopt;
  return FileLock(std::make_unique<platform::SystemFile>(std::move(file).value()));
}

FileLock::FileLock(std::unique_ptr<platform::SystemFile> file) : file_(std::move(file)) {}
// The moved-from object is left with a null file_, which the destructor tests, so the lock is
// released only once.
FileLock::FileLock(FileLock&& other) noexcept = default;

FileLock::~FileLock() {
  // Released before the file closes: Windows leaves a lock that only the closing ends in place
  // for a time of its own choosing.
  if (file_) static_cast<void>(file_->Unlock());
}

}  // namespace quindle
