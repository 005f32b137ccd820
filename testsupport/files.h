#pragma once

// Small file helpers for tests: a temporary folder that removes itself, whole-file reads and
// writes, an environment variable and a current folder for a scope, a way to run a check as an
// unprivileged user when the tests run as root, FIFOs, the entries of a folder and the room on
// the disk that a file takes.

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#ifdef _WIN32
#include <process.h>
#include <stdlib.h>
#endif

namespace quindle::testing {

class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // A name of its own: the process and a count, tried until one is free.
    static unsigned count = 0;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    do {
      path_ = temporary /
              ("quindle-test-" + std::to_string(::_getpid()) + "-" + std::to_string(count++));
    } while (!std::filesystem::create_directory(path_));
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quindle-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    // Open to every user, so that checks run without privileges can use it too.
    ::chmod(path_.c_str(), 0777);
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    // Folders that a test locked, and on Windows read-only files, are opened up first.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFileBytes(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The number of entries of a folder: its files and folders, not counting "." and "..".
inline std::size_t EntriesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  // In one read where the file says its size, so that long files read fast in every build.
  std::error_code noSize;
  const std::uintmax_t size =
      std::filesystem::is_regular_file(path, noSize) ? std::filesystem::file_size(path, noSize) : 0;
  if (!noSize && size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
  }
  bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

#ifndef _WIN32
// Becomes the user "nobody" when running as root, so that file permissions apply. Call it only
// in a child process (inside EXPECT_EXIT), since it cannot be undone.
inline bool DropRootPrivileges() {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobodyGroup = 65534;
  constexpr uid_t kNobodyUser = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobodyUser) == 0;
}
#endif

#ifndef _WIN32
// Makes a FIFO at path, which goes with its folder; whether that worked.
inline bool MakeFifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0666) == 0;
}

// The bytes of the disk that the file at path takes, as the system counts its blocks.
inline std::uint64_t AllocatedBytes(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return ~std::uint64_t{0};
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// Whether the file system of folder keeps holes: a file made long without a write takes no room.
inline bool KeepsHoles(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / "hole-probe";
  WriteFileBytes(probe, std::string_view());
  std::filesystem::resize_file(probe, std::uintmax_t{16} << 20);
  const bool holes = AllocatedBytes(probe) < (std::uint64_t{1} << 20);
  std::filesystem::remove(probe);
  return holes;
}
#endif

// Sets an environment variable for the lifetime of the object, or unsets it for a null value.
// On Windows the system's copy of the environment changes too, so that the program's own
// lookups (GetEnvironmentVariableW) see the value.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(previous_ ? previous_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) const {
#ifdef _WIN32
    // An empty value removes the variable; Windows has no variable that is set but empty.
    ::_putenv_s(name_, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, value, 1);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> previous_;
};

// Changes the current folder for the lifetime of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace quindle::testing
