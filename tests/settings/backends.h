#pragma once

// The registry backends that the settings tests run against, with what the tests need of each,
// and a registry that records the calls made through it.
//
// A backend is a struct that holds its registry and tells the tests about it:
//   kName              the name that the test names end in;
//   registry           the RegistryApi under test;
//   OpenHandleCount()  the handles that it gave out and that are not yet closed;
//   Content()          the registry's keys and values as a RegistryContent, null (failing the
//                      test) when they cannot be read;
//   StoreBytes()       the content as a store file would hold it, to compare before and after;
//   AsListed(text)     a store text with its values in the order that StoreBytes() lists them
//                      (the Windows registry lists a key's values by name);
//   DenyWrites()       takes write access away for the rest of the process (called only in a
//                      child process, inside EXPECT_EXIT, once the registry holds a value).
// Adding a backend to Backends runs the registry contract, Register_Mod's tests and the
// loader's tests on it.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "settings/store/file_registry.h"
#include "testsupport/files.h"
#include "testsupport/memory_registry.h"
#ifdef _WIN32
#include "tests/settings/windows_backend.h"
#endif

namespace quindle::testing {

struct FileBackend {
  static constexpr const char* kName = "File";

  TempDir dir;
  // The folder does not exist yet: the first change makes it.
  std::filesystem::path store = dir / "config" / "quindle" / "registry.reg";
  FileRegistry registry{store};

  std::size_t OpenHandleCount() const { return registry.OpenHandleCount(); }

  // Null, failing the test, when the store cannot be read.
  const RegistryContent* Content() {
    auto content = registry.Content();
    if (!content) {
      ADD_FAILURE() << DescribeStoreFailure(content.error());
      return nullptr;
    }
    return content.value();
  }

  // The store file's bytes; "<no file>" while there is none.
  std::string StoreBytes() const {
    return std::filesystem::exists(store) ? ReadFileBytes(store) : "<no file>";
  }

  // Takes write access to the store away for the rest of this process: the store's file and
  // folder become read-only, and a process running as root becomes "nobody", for whom that
  // binds. Call only in a child process, inside EXPECT_EXIT.
  void DenyWrites() {
#ifdef _WIN32
    // The read-only attribute binds every user, administrators too; a folder has none that
    // binds, so the store must be there to be made read-only.
    if (!std::filesystem::exists(store)) std::abort();
    std::filesystem::permissions(
        store, std::filesystem::perms::all & ~std::filesystem::perms::owner_write);
#else
    std::filesystem::create_directories(store.parent_path());
    if (std::filesystem::exists(store)) ::chmod(store.c_str(), 0444);
    ::chmod(store.parent_path().c_str(), 0555);
    if (!DropRootPrivileges()) std::abort();
#endif
  }
  static std::string AsListed(const std::string& storeText) { return storeText; }
};

struct MemoryBackend {
  static constexpr const char* kName = "Memory";

  MemoryRegistry registry;

  std::size_t OpenHandleCount() const { return registry.OpenHandleCount(); }

  const RegistryContent* Content() { return &registry.content(); }
  // What the content would be as a store file.
  std::string StoreBytes() const { return WriteExportText(registry.content()); }
  void DenyWrites() { registry.DenyWrites(); }
  static std::string AsListed(const std::string& storeText) { return storeText; }
};

#ifdef _WIN32
using Backends = ::testing::Types<WindowsBackend, FileBackend, MemoryBackend>;
#else
using Backends = ::testing::Types<FileBackend, MemoryBackend>;
#endif

struct BackendNames {
  template <typename Backend>
  static std::string GetName(int) {
    return Backend::kName;
  }
};

// Forwards to another registry and records each call's name and result, in call order. An
// operation can be made to fail: it then gives its forced result without reaching the other
// registry.
class RecordingRegistry final : public RegistryApi {
 public:
  struct Call {
    std::string operation;
    LONG result;
    bool operator==(const Call&) const = default;
  };

  explicit RecordingRegistry(RegistryApi& inner) : inner_(inner) {}

  LONG RegOpenKeyExA(HKEY root, const std::string& subKey, std::uint32_t options, REGSAM access,
                     HKEY* key) override {
    return Record("RegOpenKeyExA",
                  [&] { return inner_.RegOpenKeyExA(root, subKey, options, access, key); });
  }
  LONG RegQueryValueExA(HKEY key, const std::string& valueName, std::uint32_t* reserved,
                        std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override {
    return Record("RegQueryValueExA", [&] {
      return inner_.RegQueryValueExA(key, valueName, reserved, type, data, size);
    });
  }
  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) override {
    return Record("RegCreateKeyA", [&] { return inner_.RegCreateKeyA(root, subKey, key); });
  }
  LONG RegSetValueExA(HKEY key, const std::string& valueName, std::uint32_t reserved,
                      std::uint32_t type, const std::uint8_t* data, std::uint32_t size) override {
    return Record("RegSetValueExA", [&] {
      return inner_.RegSetValueExA(key, valueName, reserved, type, data, size);
    });
  }
  LONG RegCloseKey(HKEY key) override {
    return Record("RegCloseKey", [&] { return inner_.RegCloseKey(key); });
  }

  const std::vector<Call>& calls() const { return calls_; }
  void Forget() { calls_.clear(); }
  void Force(const std::string& operation, LONG result) { forced_[operation] = result; }

  // The names of the calls that can change the store.
  std::vector<std::string> Changes() const {
    std::vector<std::string> changes;
    for (const Call& call : calls_) {
      if (call.operation == "RegCreateKeyA" || call.operation == "RegSetValueExA") {
        changes.push_back(call.operation);
      }
    }
    return changes;
  }

 private:
  template <typename Forward>
  LONG Record(const std::string& operation, Forward forward) {
    const auto forced = forced_.find(operation);
    const LONG result = forced != forced_.end() ? forced->second : forward();
    calls_.push_back(Call{operation, result});
    return result;
  }

  RegistryApi& inner_;
  std::vector<Call> calls_;
  std::map<std::string, LONG> forced_;
};

inline void PrintTo(const RecordingRegistry::Call& call, std::ostream* out) {
  *out << call.operation << "=" << call.result;
}

// Stores data under valueName in the key at subKey of root, creating the key, as another
// program would; fails the test when the registry refuses.
inline void StoreValue(RegistryApi& api, HKEY root, const std::string& subKey,
                       const std::string& valueName, std::uint32_t type, const std::string& data) {
  HKEY key = 0;
  ASSERT_EQ(api.RegCreateKeyA(root, subKey, &key), ERROR_SUCCESS);
  EXPECT_EQ(api.RegSetValueExA(key, valueName, 0, type,
                               reinterpret_cast<const std::uint8_t*>(data.data()),
                               static_cast<std::uint32_t>(data.size())),
            ERROR_SUCCESS);
  EXPECT_EQ(api.RegCloseKey(key), ERROR_SUCCESS);
}

// A value as a reader sees it: the status of the read, and the type and data when it succeeded.
struct StoredValue {
  LONG status;
  std::uint32_t type = 0;
  std::string data;
};

inline StoredValue QueryValue(RegistryApi& api, HKEY root, const std::string& subKey,
                              const std::string& valueName) {
  HKEY key = 0;
  if (const LONG opened = api.RegOpenKeyExA(root, subKey, 0, KEY_READ, &key); opened != 0) {
    return {opened, 0, {}};
  }
  StoredValue value{ERROR_SUCCESS, 0, {}};
  std::uint32_t size = 0;
  value.status = api.RegQueryValueExA(key, valueName, nullptr, &value.type, nullptr, &size);
  if (value.status == ERROR_SUCCESS) {
    value.data.assign(size, '\0');
    value.status = api.RegQueryValueExA(key, valueName, nullptr, &value.type,
                                        reinterpret_cast<std::uint8_t*>(value.data.data()), &size);
  }
  api.RegCloseKey(key);
  return value;
}

// The checks that a child process inside EXPECT_EXIT makes: each one that fails is written to
// stderr, and the child exits with 0 only when all held.
class ChildChecks {
 public:
  template <typename T, typename U>
  void Equal(const T& actual, const U& expected, const std::string& what) {
    if (!(actual == expected)) {
      failures_ += what + ": got " + ::testing::PrintToString(actual) + ", expected " +
                   ::testing::PrintToString(expected) + "\n";
    }
  }
  [[noreturn]] void Exit() const {
    std::fputs(failures_.c_str(), stderr);
    std::exit(failures_.empty() ? 0 : 1);
  }

 private:
  std::string failures_;
};

}  // namespace quindle::testing
