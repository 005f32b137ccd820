// Unpacks and inspects any bytes as a package, and stops the run when the results break what
// the unpacker promises or disagree with each other.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <variant>

#include "common/little_endian.h"
#include "cutscene/pak.h"
#include "fuzz/check.h"

namespace {

using quindle::fuzz::Check;

// Larger declared sizes only cost time, since each input clears and compares that many bytes,
// and find nothing that 1 MiB does not. The suites cover the large ones: a 2 GiB buffer that
// takes no memory until written, and 2147483647 bytes without the memory for them.
constexpr std::int32_t kLargestDeclaredSize = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 && quindle::little_endian::Int32At({data, 4}, 0) > kLargestDeclaredSize) return 0;

  const quindle::MemoryFile file(quindle::Bytes(data, data + size));
  const auto table = quindle::UnpackPak(file);
  const auto inspection = quindle::InspectPak(file);

  if (size <= 4) {
    Check(!table && std::holds_alternative<quindle::PakNoCompressedData>(table.error()));
    Check(!inspection && std::holds_alternative<quindle::PakNoCompressedData>(inspection.error()));
    return 0;
  }
  Check(inspection.has_value());  // memory does not fail to read
  const quindle::PakInspection& found = inspection.value();
  const std::int32_t declared = quindle::little_endian::Int32At({data, 4}, 0);
  Check(found.declaredSize == declared && found.compressedLength == size - 4);
  Check(!(found.streamComplete && found.streamDamaged));
  Check(found.streamLength <= found.compressedLength);
  Check(found.trailingBytes ==
        (found.streamComplete ? found.compressedLength - found.streamLength : 0));
  // A stream that neither ended nor broke has used up every byte it was given.
  Check(found.streamComplete || found.streamDamaged ||
        found.streamLength == found.compressedLength);

  if (declared <= 0) {
    Check(!table && std::holds_alternative<quindle::PakNonPositiveSize>(table.error()));
    return 0;
  }
  Check(table.has_value());
  const quindle::Bytes& bytes = table.value();
  Check(bytes.size() == static_cast<std::size_t>(declared));
  // What the stream does not give stays zero. (Compared with memcmp rather than byte by byte,
  // which the fuzzer's comparison tracing would make slow on large buffers.)
  const std::size_t given =
      static_cast<std::size_t>(std::min<std::uint64_t>(found.inflatedSize, bytes.size()));
  const std::size_t rest = bytes.size() - given;
  const std::uint8_t* tail = bytes.data() + given;
  Check(rest == 0 || (tail[0] == 0 && std::memcmp(tail, tail + 1, rest - 1) == 0));
  return 0;
}
