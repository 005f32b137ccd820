/*
 * Lists registry settings and stores the path of the object-ID file, on either a store file or the
 * system's own registry. AddSettingsCommand registers the commands and their callbacks, which
 * choose the registry once parsing has shown whether --store was given. Both listings bring their
 * source to the same ListedKey form, so PrintListing serves both. Both ways of storing pass the
 * path through StorablePath before they touch a registry, and end in ReportStored, whose warnings
 * leave the exit code at success because the value is already written.
 */
#include "cli/settings_command.h"

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "common/io.h"
#include "common/text.h"
#include "common/utf16_text.h"
#include "objectid/objectid.h"
#include "settings/registry_api.h"
#include "settings/settings_mod.h"
#include "settings/store/file_registry.h"

namespace quindle::cli {
namespace {

// Indexed by the registry's type number, so the order is fixed: REG_SZ must stay at 1, REG_DWORD
// at 4 and REG_QWORD at 11.
constexpr std::array<std::string_view, 12> kTypeNames = {
    "REG_NONE",
    "REG_SZ",
    "REG_EXPAND_SZ",
    "REG_BINARY",
    "REG_DWORD",
    "REG_DWORD_BIG_ENDIAN",
    "REG_LINK",
    "REG_MULTI_SZ",
    "REG_RESOURCE_LIST",
    "REG_FULL_RESOURCE_DESCRIPTOR",
    "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};

// A type past the table is shown by its number: 11 gives "REG_QWORD", 12 gives "type 12". The type
// is unsigned, so one comparison covers the whole range.
std::string TypeName(std::uint32_t type) {
  if (type < kTypeNames.size()) return std::string(kTypeNames[type]);
  return "type " + std::to_string(type);
}

// A key line (no cells) or a value line of the listing.
struct ListingLine {
  // The joined key path; left empty on a value line.
  std::string key;
  // Being empty is what marks a key line, so a value line must have at least one cell; ValueCells
  // gives four.
  std::vector<std::string> cells;
};

std::string QuotedUtf16Text(std::u16string_view units) {
  return '"' + VisibleUtf16Text(units) + '"';
}

// A name on a key's line: as it is, unless it holds what an escape shows (a quote, a control
// character, a character outside Windows-1252); then quoted, with the escapes, so that the
// backslash of an escape is never taken for the one that parts two names.
std::string KeyNameText(std::u16string_view name) {
  const std::string shown = VisibleUtf16Text(name);
  return shown.find('\\') == std::string::npos ? shown : '"' + shown + '"';
}

// One cell per column, in the order shown. The key's default value appears as (default) without
// quotes, which keeps it apart from a value really named that, shown as "(default)".
std::vector<std::string> ValueCells(const ListedValue& value) {
  return {value.name.empty() ? "(default)" : QuotedUtf16Text(value.name), TypeName(value.type),
          QuotedUtf16Text(value.data),
          value.terminated ? "terminating zero" : "no terminating zero"};
}

// The keys and values of a store file's content, as the listing shows those of the system's
// registry.
std::vector<ListedKey> ListedKeysOf(const RegistryContent& content) {
  std::vector<ListedKey> keys;
  ForEachShownKey(content, [&](const std::string& path, const RegistryKey& key) {
    ListedKey& listed = keys.emplace_back();
    // Splits the path at its backslashes. For A\B the first round takes A and moves start to 2;
    // the second finds no further backslash, takes B and stops. In that last round end is npos,
    // and substr cuts the oversized count at the end of the path.
    for (std::size_t start = 0;;) {
      const std::size_t end = path.find('\\', start);
      listed.path.push_back(Utf16FromText(std::string_view(path).substr(start, end - start)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    for (const RegistryValue& value : key.values()) {
      // Only one closing zero is taken off and reported; further zeros before it stay in the data
      // and are shown. Empty data counts as not terminated, and the test for it must come first
      // because back() needs an element.
      const bool terminated = !value.data.empty() && value.data.back() == 0;
      const std::string data(value.data.begin(), value.data.end() - (terminated ? 1 : 0));
      listed.values.push_back(
          {Utf16FromText(value.name), value.type, Utf16FromText(data), terminated});
    }
  });
  return keys;
}

// How the listing shows names and texts, for its help.
constexpr std::string_view kListingNotes =
    "Names and texts are shown as the viewer reads them, in double quotes, with\n"
    "control characters escaped (\\t, \\x01) and \\\\ for a backslash. A key name that\n"
    "holds such an escape or a quote is shown in double quotes on its key's line.";
// Added to the help only where a system registry was opened.
constexpr std::string_view kSystemRegistryNotes =
    "Characters that Windows-1252 lacks, which another program may have stored in\n"
    "the registry, show as \\u and the four hex digits of each UTF-16 unit (\\u540d\n"
    "for U+540D), so that two different names never look the same.";

// Filled by the parser and read by the callbacks. Both --store options write to the same store
// member, so it makes no difference to the callbacks which of the two was given.
struct SettingsOptions {
  // Set before parsing, so the help can name the default file.
  std::filesystem::path store = FileRegistry::DefaultStorePath();
  // Kept as the UTF-8 text given, since StorablePath has to check it before it becomes a path.
  std::string objectsFile;
};

// The keys and values of a registry, a key on each line and its values below it, in columns.
void PrintListing(const std::vector<ListedKey>& keys, std::ostream& out) {
  std::vector<ListingLine> lines;
  for (const ListedKey& key : keys) {
    std::string path;
    for (const std::u16string& name : key.path) {
      path += (path.empty() ? "" : "\\") + KeyNameText(name);
    }
    lines.push_back({path, {}});
    for (const ListedValue& value : key.values) lines.push_back({{}, ValueCells(value)});
  }
  Columns columns;
  for (const ListingLine& line : lines) {
    // Key lines stay out of the columns, so a long key path does not affect the layout of the
    // values.
    if (!line.cells.empty()) columns.Add(line.cells);
  }
  for (const ListingLine& line : lines) {
    if (line.cells.empty()) {
      out << line.key << '\n';
    } else {
      out << "    " << columns.Line(line.cells) << '\n';
    }
  }
}

// The object-ID file's path as the viewer's text, or nullopt, having said why it cannot be
// stored.
std::optional<std::string> StorablePath(std::string_view utf8Path, std::ostream& err) {
  auto path = TextFromUtf8(utf8Path);
  if (!path) {
    ReportError(err,
                "the path is not valid UTF-8 or holds a character that Windows-1252 cannot "
                "represent, so the viewer could not open it");
    return std::nullopt;
  }
  // Checked on the converted text, where each character is one byte: an é counts once towards the
  // length limit, though it takes two bytes in UTF-8.
  if (const auto fault = FindObjectIdFilePathFault(*path)) {
    switch (*fault) {
      case ObjectIdFilePathFault::TooLong:
        ReportError(err, "the path has " + std::to_string(path->size()) +
                             " characters; the viewer reads at most " +
                             std::to_string(kMaxObjectIdFilePath));
        break;
      case ObjectIdFilePathFault::LeadingBlank:
        ReportError(err,
                    "the path begins with a blank, which the viewer drops when it reads the path "
                    "back, so it would open another file; give the path without leading blanks");
        break;
    }
    return std::nullopt;
  }
  return path;
}

// Whether the viewer opens path from whatever folder it is started in. The library takes a
// network path ("\\server\share\x.dat") and one in the "\\?\" form for relative on
// Windows, where they are not: each begins with two separators.
bool OpensFromCurrentFolder(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring_view name = path.native();
  const auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
  if (name.size() >= 2 && separator(name[0]) && separator(name[1])) return false;
#endif
  // On Windows this also holds for C:x.dat and \x.dat, which depend on a current folder or drive.
  return path.is_relative();
}

// Takes the path in two forms: path is the viewer's text, for the messages, and utf8Path is what
// the file system path is built from.
void ReportStored(const std::string& storeName, const std::string& path, std::string_view utf8Path,
                  std::ostream& out, std::ostream& err) {
  out << storeName << ": " << kObjectIdFileKey << ' ' << kObjectIdFileValue << " = "
      << QuotedText(path)
      << (path.empty() ? " (the object-ID file beside the viewer's executable)" : "") << '\n';
  // An empty path names no file, so there is nothing to warn about.
  if (path.empty()) return;
  const std::filesystem::path stored = PathFromUtf8(utf8Path);
  if (OpensFromCurrentFolder(stored)) {
    ReportWarning(err, QuotedText(path) +
                           " is a relative path, which the viewer opens from whatever folder it is "
                           "started in");
  }
  // Opened as the viewer opens it at each start, which fails as long as this does.
  if (auto opened = DiskFile::Open(stored); !opened) {
    ReportWarning(err,
                  DescribeIoFailure(opened.error()) + ", and the viewer opens it at each start");
  }
}

}  // namespace

int ListSettings(const std::filesystem::path& store, std::ostream& out, std::ostream& err) {
  FileRegistry registry(store);
  auto content = registry.Content();
  if (!content) {
    ReportError(err, DescribeStoreFailure(content.error()));
    return kExitFailure;
  }
  // The content has been read by now, so this check decides only the wording; the overload with an
  // error code keeps a failed check from throwing.
  std::error_code ignored;
  out << PathText(store) << ": registry store"
      << (std::filesystem::exists(store, ignored) ? "" : ", empty: no file yet") << '\n';
  PrintListing(ListedKeysOf(*content.value()), out);
  return kExitSuccess;
}

int ListSettings(const SystemRegistry& system, std::ostream& out, std::ostream& err) {
  std::vector<ListedKey> keys;
  const LONG status = system.read(HKEY_LOCAL_MACHINE, std::string(kObjectIdFileSubKey), keys);
  // A key that does not exist yet is a normal state and lists as empty. Any other failure ends the
  // command before anything is printed, even if some keys were already read.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ReportError(err,
                "cannot read " + std::string(kObjectIdFileKey) + ": " + system.describe(status));
    return kExitFailure;
  }
  out << system.name << ": " << kObjectIdFileKey
      << (status == ERROR_FILE_NOT_FOUND ? ", empty: no such key yet" : "") << '\n';
  PrintListing(keys, out);
  return kExitSuccess;
}

int SetObjectsFile(const std::filesystem::path& store, std::string_view utf8Path, std::ostream& out,
                   std::ostream& err) {
  const auto path = StorablePath(utf8Path, err);
  if (!path) return kExitFailure;
  FileRegistry registry(store);
  const LONG status = StoreObjectIdFilePath(registry, *path);
  if (status != ERROR_SUCCESS) {
    // The store file's own failure says more than the registry code, which is the fallback when
    // none was recorded.
    const std::string why = registry.lastFailure() ? DescribeStoreFailure(*registry.lastFailure())
                                                   : "registry error " + std::to_string(status);
    ReportError(err, "cannot store " + std::string(kObjectIdFileValue) + ": " + why);
    return kExitFailure;
  }
  ReportStored(PathText(store), *path, utf8Path, out, err);
  return kExitSuccess;
}

int SetObjectsFile(const SystemRegistry& system, std::string_view utf8Path, std::ostream& out,
                   std::ostream& err) {
  const auto path = StorablePath(utf8Path, err);
  if (!path) return kExitFailure;
  // Writes through a const SystemRegistry: the constness covers the pointer it holds, not the
  // registry behind it.
  const LONG status = StoreObjectIdFilePath(*system.registry, *path);
  if (status != ERROR_SUCCESS) {
    ReportError(err,
                "cannot store " + std::string(kObjectIdFileValue) + ": " + system.describe(status));
    return kExitFailure;
  }
  ReportStored(system.name, *path, utf8Path, out, err);
  return kExitSuccess;
}

// The callbacks run during parsing, after this function has returned. They therefore share
// ownership of the options and the registry, while run is held by reference and must outlive the
// parse.
void AddSettingsCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<SettingsOptions>();
  // The system's registry where it has one, unless --store names a store file.
  std::shared_ptr<const SystemRegistry> systemRegistry;
  if (auto opened = OpenSystemRegistry()) {
    // Shared because SystemRegistry holds a unique_ptr and cannot be copied, whereas the callbacks
    // that capture it must be copyable.
    systemRegistry = std::make_shared<const SystemRegistry>(std::move(*opened));
  }
  CLI::App* settings =
      app.add_subcommand("settings", "List the viewer's settings as its registry store holds them");
  const std::string storeHelp =
      "registry store file (default " +
      (systemRegistry ? "the " + systemRegistry->name + " itself" : PathText(options->store)) + ")";
  CLI::Option* listStore = AddPathOption(*settings, "--store", options->store, storeHelp);
  // The subcommand is optional: without one, the settings are listed.
  settings->require_subcommand(0, 1);
  settings->footer(systemRegistry
                       ? std::string(kListingNotes) + "\n" + std::string(kSystemRegistryNotes)
                       : std::string(kListingNotes));

  CLI::App* setObjects =
      settings->add_subcommand("set-objects-file", "Point the viewer at an object-ID file (" +
                                                       std::string(kObjectIdFileName) + ")");
  setObjects
      ->add_option("PATH", options->objectsFile,
                   "the object-ID file; empty text for the one beside the viewer")
      ->required();
  CLI::Option* setStore = AddPathOption(*setObjects, "--store", options->store, storeHelp);
  // Asks whether --store was given, not what it holds, so naming the default store file explicitly
  // still selects the file. It has to be called after parsing, when the counts are known.
  const auto onSystemRegistry = [=] {
    return systemRegistry && listStore->count() == 0 && setStore->count() == 0;
  };
  setObjects->callback([options, systemRegistry, onSystemRegistry, &run] {
    run.exitCode = onSystemRegistry()
                       ? SetObjectsFile(*systemRegistry, options->objectsFile, run.out, run.err)
                       : SetObjectsFile(options->store, options->objectsFile, run.out, run.err);
    // Runs only after success, so that the code of an earlier failure is not overwritten.
    if (run.exitCode == kExitSuccess) run.exitCode = FinishOutput(run.out, run.err);
  });

  settings->callback([settings, setObjects, options, systemRegistry, onSystemRegistry, &run] {
    // This callback also runs when the subcommand was given; without the return, storing a path
    // would print the listing too and replace the exit code.
    if (settings->got_subcommand(setObjects)) return;
    run.exitCode = onSystemRegistry() ? ListSettings(*systemRegistry, run.out, run.err)
                                      : ListSettings(options->store, run.out, run.err);
    if (run.exitCode == kExitSuccess) run.exitCode = FinishOutput(run.out, run.err);
  });
}

}  // namespace quindle::cli
