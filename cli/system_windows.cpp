// The tool on Windows: arguments from the wide command line, standard streams in binary mode,
// and the settings in the Windows registry.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "cli/system.h"
#include "common/io.h"
#include "common/text.h"
#include "settings/windows_registry.h"

// Included last: its macros take names that registry_api.h uses.
#include <windows.h>
// The command line's parser; after <windows.h>, which it needs.
#include <shellapi.h>

namespace quindle::cli {

std::vector<std::string> PrepareProgram(int argc, char** argv) {
  // Output is bytes, as on other systems: no "\r" is added before a line feed.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);

  // The narrow arguments are in the ANSI code page, which cannot hold every name.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

std::optional<SystemRegistry> OpenSystemRegistry() {
  auto registry = std::make_unique<WindowsRegistry>();
  WindowsRegistry& windows = *registry;
  return SystemRegistry{"Windows registry", std::move(registry),
                        [&windows](HKEY root, const std::string& subKey, RegistryContent& content) {
                          return windows.ReadInto(root, subKey, content);
                        },
                        [](LONG code) {
                          std::string text = SystemErrorText(code);
                          if (code == ERROR_ACCESS_DENIED) {
                            text += " (changes below HKEY_LOCAL_MACHINE need administrator rights)";
                          }
                          return text;
                        }};
}

}  // namespace quindle::cli
