#pragma once

// What the tool takes from the system it runs on: its arguments, its standard streams, and the
// registry that the system keeps itself, where it has one. One source file per system.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "settings/registry_api.h"

namespace quindle::cli {

// A character of the arguments that the program's entry gets: on Windows wide ones (wmain), since
// the narrow ones are in the ANSI code page, which cannot hold every name.
#ifdef _WIN32
using ArgumentCharacter = wchar_t;
#else
using ArgumentCharacter = char;
#endif

// The program's arguments in UTF-8, the program's name first; or the one line that says why an
// argument cannot be taken (on Windows, one that holds a lone UTF-16 surrogate, which is no
// character and has no UTF-8).
Result<std::vector<std::string>, std::string> ProgramArguments(int argc, ArgumentCharacter** argv);

// std::cout and std::cerr as the tool writes them, while the object lives: on Windows their
// bytes unchanged (no "\r" added before a line feed) and buffered, and a stream that is a
// console gets whole lines, converted from UTF-8 to the console's UTF-16; elsewhere as they
// are. Made before the first output; its going flushes both.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
  struct Buffers;  // the system's own, where it has any
  std::unique_ptr<Buffers> buffers_;
};

// A value of the system's registry as the settings listing shows it. Names are kept as the
// registry holds them, in UTF-16, so that two names that differ only in characters outside
// Windows-1252 stay two.
struct ListedValue {
  std::u16string name;  // empty for the key's default value
  std::uint32_t type = 0;
  // Text data as its UTF-16 units, other data one unit per byte; without a terminating zero.
  std::u16string data;
  bool terminated = false;  // the data ended in a zero
};

struct ListedKey {
  std::vector<std::u16string> path;  // the root key's name, then the names below it
  std::vector<ListedValue> values;
};

// The system's own registry, where the viewer keeps its settings on that system.
struct SystemRegistry {
  std::string name;  // as the output names it
  std::unique_ptr<RegistryApi> registry;
  // Reads the key at subKey of root and every key below it, the key first and each key before
  // the keys below it; the code of the call that failed, or ERROR_SUCCESS.
  std::function<LONG(HKEY root, const std::string& subKey, std::vector<ListedKey>& keys)> read;
  // What a failed call's code means, in words a user understands.
  std::function<std::string(LONG code)> describe;
};

// The system's registry; nullopt where the system has none, and the store file is the default.
std::optional<SystemRegistry> OpenSystemRegistry();

}  // namespace quindle::cli

#ifdef _WIN32
namespace quindle {
class WindowsRegistry;
}

namespace quindle::cli {

// The system registry that OpenSystemRegistry gives, on a registry of the caller's (in tests,
// one on stand-ins for the root keys).
SystemRegistry SystemRegistryOf(std::unique_ptr<WindowsRegistry> registry);

}  // namespace quindle::cli
#endif
