// The file store under real faults: a writer process killed at random moments, and two writer
// processes at once (forked on POSIX systems, started again on Windows).

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "settings/store/export_text.h"
#include "settings/store/file_registry.h"
#include "testsupport/files.h"
#ifdef _WIN32
#include "tests/settings/writer_process.h"
#endif

namespace quindle {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

constexpr const char* kKey = "Software\\Faults";

// Stores name = text of number (with its terminating zero) in kKey; false when refused.
bool StoreNumber(FileRegistry& registry, const std::string& name, std::uint32_t number) {
  HKEY key = 0;
  if (registry.RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return false;
  const std::string data = std::to_string(number) + '\0';
  const LONG stored = registry.RegSetValueExA(key, name, 0, REG_SZ,
                                              reinterpret_cast<const std::uint8_t*>(data.data()),
                                              static_cast<std::uint32_t>(data.size()));
  return registry.RegCloseKey(key) == ERROR_SUCCESS && stored == ERROR_SUCCESS;
}

// The values of kKey as numbers, or a test failure when the store does not parse.
std::map<std::string, std::uint32_t> StoredNumbers(const std::filesystem::path& store) {
  std::map<std::string, std::uint32_t> numbers;
  if (!std::filesystem::exists(store)) return numbers;
  const std::string text = ReadFileBytes(store);
  auto tree = ParseExportText(text);
  if (!tree) {
    ADD_FAILURE() << DescribeExportTextFailure(tree.error()) << "\n" << text;
    return numbers;
  }
  const RegistryKey* key = tree.value().Find(HKEY_CURRENT_USER, {"Software", "Faults"});
  if (key == nullptr) return numbers;
  for (const RegistryValue& value : key->values()) {
    numbers[value.name] =
        static_cast<std::uint32_t>(std::stoul(std::string(value.data.begin(), value.data.end())));
  }
  return numbers;
}

// The killed writers go round a few names, storing ever larger numbers.
constexpr std::uint32_t kNames = 8;
std::string NameOf(std::uint32_t n) { return "v" + std::to_string(n % kNames); }

// The store parses, and holds each confirmed change or the one after it, never an older one.
void ExpectEveryConfirmedChange(const std::filesystem::path& store,
                                const std::map<std::string, std::uint32_t>& confirmed) {
  const auto stored = StoredNumbers(store);
  for (const auto& [name, number] : confirmed) {
    ASSERT_TRUE(stored.count(name)) << name << " lost";
    ASSERT_GE(stored.at(name), number) << name << " went back";
  }
}

// Both writers' values, prefix "a" and "b", each 0 to count - 1.
void ExpectBothWritersValues(const std::filesystem::path& store, std::uint32_t count) {
  const auto stored = StoredNumbers(store);
  EXPECT_EQ(stored.size(), 2 * count);
  for (const char* prefix : {"a", "b"}) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string name = prefix + std::to_string(i);
      ASSERT_TRUE(stored.count(name)) << name << " lost";
      EXPECT_EQ(stored.at(name), i) << name;
    }
  }
}

#ifdef _WIN32
// Windows cannot fork: a writer is this program started again on the running test
// (testing::WriterProcess), with its job as text: "kill FIRST STORE", storing ever larger
// numbers from FIRST and reporting each, or "two PREFIX COUNT STORE", storing COUNT values once
// the file "go" beside the store is there. Gives the writer's exit code.
int RunWriterJob(const std::string& job) {
  std::istringstream in(job);
  std::string kind;
  in >> kind;
  if (kind == "kill") {
    std::uint32_t first = 0;
    std::string store;
    in >> first;
    in.get();
    std::getline(in, store);
    FileRegistry registry(PathFromUtf8(store));
    for (std::uint32_t n = first;; ++n) {
      if (!StoreNumber(registry, NameOf(n), n)) return 3;
      if (!testing::Report(n)) return 4;
    }
  }
  if (kind == "two") {
    std::string prefix;
    std::uint32_t count = 0;
    std::string store;
    in >> prefix >> count;
    in.get();
    std::getline(in, store);
    const std::filesystem::path storePath = PathFromUtf8(store);
    while (!std::filesystem::exists(storePath.parent_path() / "go")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FileRegistry registry(storePath);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!StoreNumber(registry, prefix + std::to_string(i), i)) return 3;
    }
    return 0;
  }
  return 2;
}

TEST(StoreFaults, AWriterKilledAtAnyMomentLeavesAWholeStoreWithEveryReturnedChange) {
  if (const auto job = testing::WriterJob()) std::exit(RunWriterJob(*job));
  // 40 kills, four stores at a time: fewer than elsewhere, as a process costs far more to start.
  constexpr std::size_t kStores = 4;
  constexpr int kRounds = 10;
  TempDir dir;
  std::vector<std::filesystem::path> stores;
  for (std::size_t i = 0; i < kStores; ++i) {
    stores.push_back(dir / ("registry" + std::to_string(i) + ".reg"));
  }
  std::vector<std::map<std::string, std::uint32_t>> confirmed(kStores);  // latest per name
  std::vector<std::uint32_t> next(kStores, 1);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> killDelayMicroseconds(0, 20000);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<testing::WriterProcess>> writers;
    for (std::size_t i = 0; i < kStores; ++i) {
      writers.push_back(std::make_unique<testing::WriterProcess>("kill " + std::to_string(next[i]) +
                                                                 " " + Utf8FromPath(stores[i])));
      ASSERT_TRUE(writers[i]->started());
      // Once its first change has returned, so that the kill lands inside its later changes.
      const auto first = writers[i]->NextReport();
      ASSERT_TRUE(first) << "the writer made no change";
      confirmed[i][NameOf(*first)] = *first;
      next[i] = *first + 1;
    }
    for (std::size_t i = 0; i < kStores; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(killDelayMicroseconds(random)));
      const std::uint32_t exitCode = writers[i]->Kill();
      ASSERT_EQ(exitCode, testing::WriterProcess::kKilled) << "the writer failed";
      while (const auto n = writers[i]->NextReport()) {
        confirmed[i][NameOf(*n)] = *n;
        next[i] = *n + 1;
      }
    }
    for (std::size_t i = 0; i < kStores; ++i) {
      ASSERT_NO_FATAL_FAILURE(ExpectEveryConfirmedChange(stores[i], confirmed[i]));
    }
  }
}

TEST(StoreFaults, TwoWritersAtOnceLoseNothing) {
  if (const auto job = testing::WriterJob()) std::exit(RunWriterJob(*job));
  TempDir dir;
  const auto store = dir / "registry.reg";
  constexpr std::uint32_t kValuesEach = 200;
  testing::WriterProcess a("two a " + std::to_string(kValuesEach) + " " + Utf8FromPath(store));
  testing::WriterProcess b("two b " + std::to_string(kValuesEach) + " " + Utf8FromPath(store));
  ASSERT_TRUE(a.started() && b.started());
  testing::WriteFileBytes(dir / "go", "");  // both start now
  EXPECT_EQ(a.Wait(), 0u);
  EXPECT_EQ(b.Wait(), 0u);
  ExpectBothWritersValues(store, kValuesEach);
}

#else

// Forks a child that runs body and then exits; the child never returns into the test.
template <typename Body>
pid_t Spawn(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  return pid;
}

// A store with a writer process on it that goes round a few names, storing ever larger
// numbers, until it is killed; it reports each change through a pipe once its call returned.
class KilledWriter {
 public:
  explicit KilledWriter(std::filesystem::path store) : store_(std::move(store)) {}

  // Starts the writer and waits until its first change has returned, so that the kill lands
  // inside its later changes: while it reads, writes, flushes or renames.
  void Start() {
    std::array<int, 2> channel{};
    ASSERT_EQ(::pipe(channel.data()), 0);
    const std::uint32_t first = next_;
    writer_ = Spawn([&] {
      ::close(channel[0]);
      FileRegistry registry(store_);
      for (std::uint32_t n = first;; ++n) {
        if (!StoreNumber(registry, NameOf(n), n)) ::_exit(3);
        if (::write(channel[1], &n, sizeof n) != sizeof n) ::_exit(4);
      }
    });
    ASSERT_GT(writer_, 0);
    ::close(channel[1]);
    reports_ = channel[0];
    ASSERT_TRUE(TakeReport()) << "the writer made no change";
  }

  void Kill() {
    ::kill(writer_, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer_, &status, 0), writer_);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed with " << WEXITSTATUS(status);
    while (TakeReport()) {
    }
    ::close(reports_);
  }

  void Check() const { ExpectEveryConfirmedChange(store_, confirmed_); }

 private:
  bool TakeReport() {
    std::uint32_t n = 0;
    if (::read(reports_, &n, sizeof n) != sizeof n) return false;
    confirmed_[NameOf(n)] = n;
    next_ = n + 1;
    return true;
  }

  std::filesystem::path store_;
  std::map<std::string, std::uint32_t> confirmed_;  // the latest number per name
  std::uint32_t next_ = 1;
  pid_t writer_ = 0;
  int reports_ = -1;
};

TEST(StoreFaults, AWriterKilledAtAnyMomentLeavesAWholeStoreWithEveryReturnedChange) {
  // 200 kills, four stores at a time.
  constexpr int kStores = 4;
  constexpr int kRounds = 50;
  TempDir dir;
  std::vector<KilledWriter> writers;
  writers.reserve(kStores);
  for (int i = 0; i < kStores; ++i)
    writers.emplace_back(dir / ("registry" + std::to_string(i) + ".reg"));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> killDelayMicroseconds(0, 2000);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    for (KilledWriter& writer : writers) ASSERT_NO_FATAL_FAILURE(writer.Start());
    for (KilledWriter& writer : writers) {
      ::usleep(static_cast<useconds_t>(killDelayMicroseconds(random)));
      ASSERT_NO_FATAL_FAILURE(writer.Kill());
    }
    for (const KilledWriter& writer : writers) ASSERT_NO_FATAL_FAILURE(writer.Check());
  }
}

TEST(StoreFaults, TwoWritersAtOnceLoseNothing) {
  TempDir dir;
  const auto store = dir / "registry.reg";
  constexpr std::uint32_t kValuesEach = 200;
  std::array<int, 2> start{};
  ASSERT_EQ(::pipe(start.data()), 0);

  std::array<pid_t, 2> writers{};
  for (std::size_t w = 0; w < writers.size(); ++w) {
    const std::string prefix(1, static_cast<char>('a' + w));
    writers[w] = Spawn([&] {
      ::close(start[1]);
      char go = 0;
      if (::read(start[0], &go, 1) != 0) ::_exit(2);  // waits until the pipe closes
      FileRegistry registry(store);
      for (std::uint32_t i = 0; i < kValuesEach; ++i) {
        if (!StoreNumber(registry, prefix + std::to_string(i), i)) ::_exit(3);
      }
    });
    ASSERT_GT(writers[w], 0);
  }
  ::close(start[0]);
  ::close(start[1]);  // both start now
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  ExpectBothWritersValues(store, kValuesEach);
}

#endif

}  // namespace
}  // namespace quindle
