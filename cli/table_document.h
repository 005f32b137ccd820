#pragma once

#include <string>
#include <string_view>

#include "cli/json_output.h"
#include "common/result.h"
#include "cutscene/table_image.h"

// The JSON document of a table, as "cutseq list --json" writes it, read back into the image
// that "cutseq build" builds. What is read: header, fileLength, entries[].recordOffset and
// .secondWord, each record's actorCount, frameCount, values and actors[] with frameOffset,
// objectSlot and meshCount, and uncovered[] with offset and base64. What is checked against
// them: kind, gameVersion and recordCount, the file's description, and each record's number,
// its place in the list. What is not read at all: the "view" of each record and actor, the
// viewer's texts. Any other field, and any field given twice, is refused.
//
// The document is read in one pass that keeps only what the image holds, so that what a
// document costs follows its size: the texts of its views are passed over.
namespace quindle::cli {

struct DocumentFailure {
  std::string where;  // the field's path ("records[6].actors[2].objectSlot") or the position
  std::string problem;
};

// "records[6].actors[2].objectSlot: 40000 is outside -32768..32767", on one line.
std::string DescribeDocumentFailure(const DocumentFailure& failure);

Result<TableImage, DocumentFailure> ReadTableDocument(std::string_view text);

// A small document from which a new table is built: a header and one record with one actor.
Json TemplateDocument();

}  // namespace quindle::cli
