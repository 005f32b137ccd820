/*
 * Registers a path option whose parse callback writes into the caller's path, which must outlive
 * parsing and keeps its value if the option is absent.
 */
#include "cli/path_option.h"

#include "common/text.h"

namespace quindle::cli {

CLI::Option* AddPathOption(CLI::App& command, const std::string& name, std::filesystem::path& path,
                           const std::string& description) {
  return command.add_option_function<std::string>(
      name, [&path](const std::string& utf8) { path = PathFromUtf8(utf8); }, description);
}

}  // namespace quindle::cli
