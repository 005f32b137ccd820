// The viewer's start-up against a bare Qt window that shows one caption: both are started as
// programs of their own (window_bench_viewer on a full table of 44 records of 99 actors with its
// dialogs answered, and window_bench_bare), alternately and the same way, on the offscreen
// platform. For each start it takes the time from starting the process until the window is on
// screen, and the peak memory of the process; the medians of the viewer's over the bare
// window's must stay within 1.20 for time and 1.15 for memory.
//
//   window_bench [--rounds=N]   (default 15; other options are ignored)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/program_starts.h"
#include "common/io.h"
#include "common/text.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "settings/store/file_registry.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace {

namespace fs = std::filesystem;
using quindle::bench::Median;
using quindle::testing::TempDir;
using quindle::testing::WriteFileBytes;

constexpr double kTimeBound = 1.20;
constexpr double kMemoryBound = 1.15;
constexpr std::string_view kShownMarker = "shown\n";

struct Start {
  double seconds;
  double peakMegabytes;
};

// Starts the program and waits until it prints the marker and ends; nullopt when it fails.
std::optional<Start> StartOnce(const std::vector<std::string>& command) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  if (child < 0) {
    ::close(output[0]);
    return std::nullopt;
  }

  std::string printed;
  std::optional<std::chrono::steady_clock::time_point> shownAt;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) {
    printed.append(buffer, static_cast<std::size_t>(got));
    if (!shownAt && printed.find(kShownMarker) != std::string::npos) {
      shownAt = std::chrono::steady_clock::now();
    }
  }
  ::close(output[0]);

  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
  if (!shownAt || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Start{std::chrono::duration<double>(*shownAt - begin).count(),
               static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The starts of one program.
class Starts {
 public:
  void Add(const Start& start) {
    seconds_.push_back(start.seconds);
    megabytes_.push_back(start.peakMegabytes);
  }
  double MedianTime() const { return Median(seconds_); }
  double MedianMemory() const { return Median(megabytes_); }
  void Print(const char* title) const {
    std::printf("  %-26s %7.1f ms %7.1f MB peak\n", title, MedianTime() * 1000, MedianMemory());
  }

 private:
  std::vector<double> seconds_;
  std::vector<double> megabytes_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = quindle::bench::RoundsFrom(argc, argv);
  const fs::path benchFolder = quindle::ExecutableDirectory();

  TempDir data;
  TempDir programFolder;
  TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  const fs::path table = data / "cutseq.bin";
  const quindle::Bytes tableBytes = quindle::testing::FullTable().bytes();
  WriteFileBytes(table, tableBytes);
  const fs::path objectIds = data / quindle::kObjectIdFileName;
  WriteFileBytes(objectIds, quindle::testing::FullObjectIdFile());

  // Both programs see the same environment.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);

  // The viewer's store as after its first run, naming the object-ID file.
  {
    quindle::FileRegistry store(quindle::FileRegistry::DefaultStorePath());
    quindle::RegisterMod registerMod(store, nullptr);
    quindle::LoadSettings(registerMod);
    if (quindle::StoreObjectIdFilePath(store, quindle::TextFromPath(objectIds)) !=
        quindle::ERROR_SUCCESS) {
      std::fputs("window_bench: cannot prepare the settings store\n", stderr);
      return 1;
    }
  }

  const std::vector<std::string> bare{(benchFolder / "window_bench_bare").string()};
  const std::vector<std::string> viewer{(benchFolder / "window_bench_viewer").string(),
                                        table.string(), programFolder.path().string()};

  Starts bareStarts, viewerStarts;
  const std::vector<std::pair<const std::vector<std::string>*, Starts*>> programs{
      {&bare, &bareStarts}, {&viewer, &viewerStarts}};
  // One start of each first, so that all find the libraries in the page cache.
  for (int round = -1; round < rounds; ++round) {
    for (const auto& [command, starts] : programs) {
      const auto start = StartOnce(*command);
      if (!start) {
        std::fprintf(stderr, "window_bench: %s did not show its window\n", (*command)[0].c_str());
        return 1;
      }
      if (round >= 0) starts->Add(*start);
    }
  }

  std::printf("%d starts each, medians:\n", rounds);
  bareStarts.Print("bare window, one caption");
  viewerStarts.Print("viewer window");
  const bool timeWithin = quindle::bench::ReportRatio(
      "window start time", viewerStarts.MedianTime() / bareStarts.MedianTime(), kTimeBound);
  const bool memoryWithin = quindle::bench::ReportRatio(
      "window peak memory", viewerStarts.MedianMemory() / bareStarts.MedianMemory(), kMemoryBound);
  return timeWithin && memoryWithin ? 0 : 1;
}
