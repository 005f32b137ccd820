#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cli/table_document.h"
#include "common/io.h"
#include "common/result.h"

// The encodings in which a table's JSON document is read, and the look of one.
namespace quindle::cli {

// Turns the document's bytes into UTF-8, as the JSON reader takes them. A document that starts
// with a UTF-16 byte-order mark, in either byte order (Windows PowerShell 5.1 writes them so),
// is decoded from UTF-16; any other is left as it is, a UTF-8 byte-order mark included, which
// the reader passes over. Fails for UTF-16 of an odd length or with a surrogate out of its pair.
Status<DocumentFailure> DecodeDocument(Bytes& document);

// The most bytes from a file's start that LooksLikeJsonDocument needs to see.
inline constexpr std::size_t kDocumentLookLength = 64;

// Whether the bytes a file starts with begin a JSON object after blanks, in UTF-8 or UTF-16 with
// a byte-order mark: the look of a document that "cutseq list --json" writes, which no table or
// package has.
bool LooksLikeJsonDocument(std::span<const std::uint8_t> start);

}  // namespace quindle::cli
