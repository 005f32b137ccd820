// Reads any bytes as a table's JSON document and builds what it describes; stops the run when a
// refusal is not one line or a built table does not read back as the document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/table_document.h"
#include "cutscene/table.h"

namespace {

bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos &&
         text.find('\r') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto image = quindle::cli::ReadTableDocument(text);
  if (!image) {
    if (!OneLine(quindle::cli::DescribeDocumentFailure(image.error()))) std::abort();
    return 0;
  }
  // Documents that ask for huge files are valid, but not worth the memory here.
  if (image.value().fileLength.value_or(0) > (1u << 20)) return 0;
  const auto built = quindle::BuildTable(image.value());
  if (!built) {
    if (!OneLine(quindle::DescribeBuildFailure(built.error()))) std::abort();
    return 0;
  }
  // A new place may lie anywhere below 2 GiB, far past a small file length.
  if (built.value().length > (1u << 20)) return 0;
  const quindle::MemoryFile file(quindle::FlatBytes(built.value()).value());
  quindle::CutSceneTable table;
  const int count = static_cast<int>(image.value().records.size());
  if (!quindle::ReadCutSceneRecords(file, count, table)) std::abort();
  if (quindle::ReadTableHeader(file).value() != image.value().header &&
      image.value().fileLength.value_or(8) >= 8) {
    std::abort();
  }
  for (int number = 1; number <= count; ++number) {
    if (table.record(number) != image.value().records[number - 1]) std::abort();
  }
  return 0;
}
