// Reads any bytes as a registry store file. Reading must end without a crash or undefined
// behaviour; a failure names a line of the input; and what reads must write back as a file that
// reads into the same registry.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "settings/store/export_text.h"

using quindle::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = quindle::ParseExportText(input);
  if (!parsed) {
    const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
    Check(parsed.error().line >= 1 && parsed.error().line <= lines);
    return 0;
  }
  const std::string written = quindle::WriteExportText(parsed.value());
  auto again = quindle::ParseExportText(written);
  Check(again.has_value());
  Check(quindle::WriteExportText(again.value()) == written);
  return 0;
}
