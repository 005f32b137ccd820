// The tool on Windows: arguments from the wide command line (wmain), standard streams that pass
// bytes unchanged or write to a console in UTF-16, and the settings in the Windows registry.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/system.h"
#include "cli/tool_io_stream.h"
#include "common/io.h"
#include "common/text.h"
#include "common/utf16_text.h"
#include "settings/registry_data.h"
#include "settings/windows_registry.h"

// Included last: its macros take names that registry_api.h uses.
#include <windows.h>

namespace quindle::cli {
namespace {

// The first unit of wide that is half of a surrogate pair without its other half.
std::optional<std::size_t> LoneSurrogate(std::wstring_view wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(wide[i]) || IsLowSurrogate(wide[i])) {
      return i;
    }
  }
  return std::nullopt;
}

// UTF-8 of wide, whose lone surrogates, if any, become U+FFFD.
std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const auto length = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// A lone surrogate as the settings listing shows one: "\udXXX".
std::string SurrogateEscape(wchar_t unit) {
  return VisibleUtf16Text(std::u16string(1, static_cast<char16_t>(unit)));
}

// An argument as the refusal shows it: its characters as messages show a path's, each lone
// surrogate as "\udXXX".
std::string ArgumentText(std::wstring_view wide) {
  std::string shown;
  while (const auto lone = LoneSurrogate(wide)) {
    shown += PathText(PathFromUtf8(Utf8(wide.substr(0, *lone)))) + SurrogateEscape(wide[*lone]);
    wide.remove_prefix(*lone + 1);
  }
  return shown + PathText(PathFromUtf8(Utf8(wide)));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The console shows UTF-16 whatever its code page, which bytes would be read in.
bool WriteToConsole(HANDLE handle, std::string_view utf8) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

std::unique_ptr<std::streambuf> StreamOf(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (IsConsole(handle)) {
    return std::make_unique<StandardStreamBuffer>(
        [handle](std::string_view piece) { return WriteToConsole(handle, piece); },
        StandardStreamBuffer::Pieces::WholeLines);
  }
  return std::make_unique<StandardStreamBuffer>(
      [handle](std::string_view piece) { return WriteBytes(handle, piece); },
      StandardStreamBuffer::Pieces::Any);
}

ListedValue ListedValueOf(const StoredRegistryValue& stored) {
  ListedValue value{stored.name, stored.type, {}, false};
  // Other data shows as the store file's does, each byte as its Windows-1252 character.
  value.data = IsTextType(stored.type)
                   ? UnitsFromStored(stored.data)
                   : Utf16FromText(std::string_view(
                         reinterpret_cast<const char*>(stored.data.data()), stored.data.size()));
  value.terminated = !value.data.empty() && value.data.back() == 0;
  if (value.terminated) value.data.pop_back();
  return value;
}

}  // namespace

Result<std::vector<std::string>, std::string> ProgramArguments(int argc, ArgumentCharacter** wide) {
  std::vector<std::string> arguments;
  std::optional<std::string> refusal;
  for (int i = 0; i < argc && !refusal; ++i) {
    // The program's own name is only shown, never opened: a lone surrogate there is no reason
    // to refuse the run.
    if (const auto lone = LoneSurrogate(wide[i]); i > 0 && lone) {
      refusal = "argument " + std::to_string(i) + " (\"" + ArgumentText(wide[i]) +
                "\") holds a lone UTF-16 surrogate, " + SurrogateEscape(wide[i][*lone]) +
                ", which is no character; cutseq takes names and texts of whole characters only";
    }
    arguments.push_back(Utf8(wide[i]));
  }
  if (refusal) return *refusal;
  return arguments;
}

// The tool's buffers in std::cout and std::cerr, and the ones they replace.
struct StandardStreams::Buffers {
  std::unique_ptr<std::streambuf> output = StreamOf(STD_OUTPUT_HANDLE);
  std::unique_ptr<std::streambuf> error = StreamOf(STD_ERROR_HANDLE);
  std::streambuf* replacedOutput = nullptr;
  std::streambuf* replacedError = nullptr;
};

StandardStreams::StandardStreams() : buffers_(std::make_unique<Buffers>()) {
  // What the C run-time writes itself passes bytes unchanged too.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  buffers_->replacedOutput = std::cout.rdbuf(buffers_->output.get());
  buffers_->replacedError = std::cerr.rdbuf(buffers_->error.get());
  // Standard error is given on a line at a time (ReportError ends each with std::endl) rather
  // than at every insertion; it stays tied to standard output, which is flushed first.
  std::cerr.unsetf(std::ios::unitbuf);
}

StandardStreams::~StandardStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(buffers_->replacedOutput);
  std::cerr.rdbuf(buffers_->replacedError);
}

SystemRegistry SystemRegistryOf(std::unique_ptr<WindowsRegistry> registry) {
  const WindowsRegistry& windows = *registry;
  return SystemRegistry{
      "Windows registry", std::move(registry),
      [&windows](HKEY root, const std::string& subKey, std::vector<ListedKey>& keys) {
        std::vector<StoredRegistryKey> stored;
        const LONG status = windows.ReadStored(root, subKey, stored);
        const std::u16string rootName = Utf16FromText(kPredefinedRootKeys[RootIndex(root)].name);
        for (const StoredRegistryKey& key : stored) {
          ListedKey& listed = keys.emplace_back(ListedKey{{rootName}, {}});
          listed.path.insert(listed.path.end(), key.path.begin(), key.path.end());
          for (const StoredRegistryValue& value : key.values) {
            listed.values.push_back(ListedValueOf(value));
          }
        }
        return status;
      },
      [](LONG code) {
        std::string text = SystemErrorText(code);
        if (code == ERROR_ACCESS_DENIED) {
          text += " (changes below HKEY_LOCAL_MACHINE need administrator rights)";
        }
        return text;
      }};
}

std::optional<SystemRegistry> OpenSystemRegistry() {
  return SystemRegistryOf(std::make_unique<WindowsRegistry>());
}

}  // namespace quindle::cli
