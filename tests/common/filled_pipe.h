#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace quindle::testing {

// A pipe whose writer has written bytes and closed it, open under a path of its own.
class FilledPipe {
 public:
  explicit FilledPipe(std::string_view content) {
    if (::pipe(ends_) != 0) std::abort();
    // Written by a thread, so that content longer than the pipe holds does not block.
    writer_ = std::thread([this, bytes = std::string(content)] {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        const ssize_t written = ::write(ends_[1], rest.data(), rest.size());
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
      }
      ::close(ends_[1]);
    });
  }
  ~FilledPipe() {
    writer_.join();
    ::close(ends_[0]);
  }
  FilledPipe(const FilledPipe&) = delete;
  FilledPipe& operator=(const FilledPipe&) = delete;

  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(ends_[0]); }
  int readEnd() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
  std::thread writer_;
};

}  // namespace quindle::testing
