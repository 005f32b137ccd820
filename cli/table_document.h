#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "cli/json_output.h"
#include "common/result.h"
#include "cutscene/table_image.h"

// The JSON document of a table, as "cutseq list --json" writes it, read back into the image
// that "cutseq build" builds. Only the model's fields and the file's own bytes are read:
// header, fileLength, entries[].recordOffset and .secondWord, each record's actorCount,
// frameCount, values and actors[] with frameOffset, objectSlot and meshCount, and uncovered[]
// with offset and base64. Every other field is a view of these and is ignored.
namespace quindle::cli {

struct DocumentFailure {
  std::string where;  // the field's path ("records[6].actors[2].objectSlot") or the position
  std::string problem;
};

// "records[6].actors[2].objectSlot: 40000 is outside -32768..32767", on one line.
std::string DescribeDocumentFailure(const DocumentFailure& failure);

// The largest file length a document can give, the largest that a package can declare.
inline constexpr std::int64_t kLargestFileLength = std::numeric_limits<std::int32_t>::max();

Result<TableImage, DocumentFailure> ReadTableDocument(std::string_view text);

// A small document from which a new table is built: a header and one record with one actor.
Json TemplateDocument();

}  // namespace quindle::cli
