#include "cli/table_document.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "cli/base64.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

using nlohmann::json;

// Where a value lies in the document, rendered only when something is wrong with it.
struct Path {
  const Path* parent = nullptr;
  std::string_view key;  // empty for an item of an array
  std::size_t index = 0;

  Path Member(std::string_view name) const { return Path{this, name, 0}; }
  Path Item(std::size_t i) const { return Path{this, {}, i}; }

  std::string Text() const {
    if (parent == nullptr) return "the document";
    std::string text = parent->parent == nullptr ? std::string() : parent->Text();
    if (key.empty()) return text + "[" + std::to_string(index) + "]";
    return text.empty() ? std::string(key) : text + "." + std::string(key);
  }
};

const Path kRoot;

std::string TypeName(const json& value) {
  if (value.is_number()) return "a number";
  if (value.is_object()) return "an object";
  if (value.is_array()) return "an array";
  if (value.is_string()) return "a string";
  if (value.is_boolean()) return "a boolean";
  return "null";
}

// Reads the document's fields one by one. The first thing wrong is kept; once there is one,
// every further read gives a default and the result is that failure.
class FieldReader {
 public:
  bool failed() const { return failure_.has_value(); }
  DocumentFailure failure() && { return std::move(*failure_); }

  void Fail(const Path& path, std::string problem) {
    if (!failure_) failure_ = DocumentFailure{path.Text(), std::move(problem)};
  }

  // The member name of object, or nullptr (and a failure when it is required).
  const json* Member(const json& object, const Path& path, bool required) {
    if (failed()) return nullptr;
    const auto found = object.find(path.key);
    if (found != object.end()) return &*found;
    if (required) Fail(path, "missing");
    return nullptr;
  }

  bool Expect(const json& value, const Path& path, bool (json::*is)() const noexcept,
              const char* expected) {
    if (failed()) return false;
    if ((value.*is)()) return true;
    Fail(path, std::string("expected ") + expected + ", found " + TypeName(value));
    return false;
  }

  template <typename Int>
  Int Integer(const json& value, const Path& path,
              std::int64_t low = std::numeric_limits<Int>::min(),
              std::int64_t high = static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
    if (failed()) return 0;
    const std::string range = std::to_string(low) + ".." + std::to_string(high);
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(high)) return static_cast<Int>(number);
      Fail(path, std::to_string(number) + " is outside " + range);
    } else if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (number >= low && number <= high) return static_cast<Int>(number);
      Fail(path, std::to_string(number) + " is outside " + range);
    } else if (value.is_number_float()) {
      Fail(path, value.dump() + " is not a whole number in " + range);
    } else {
      Fail(path, "expected a whole number in " + range + ", found " + TypeName(value));
    }
    return 0;
  }

  template <typename Int>
  Int IntegerMember(const json& object, const Path& path) {
    const json* value = Member(object, path, true);
    return value ? Integer<Int>(*value, path) : Int{0};
  }

 private:
  std::optional<DocumentFailure> failure_;
};

std::string Plural(std::size_t count, const char* noun, const char* nouns) {
  return std::to_string(count) + " " + (count == 1 ? noun : nouns);
}

std::string ReadHeader(FieldReader& reader, const json& document) {
  const Path path = kRoot.Member("header");
  const json* value = reader.Member(document, path, true);
  if (!value || !reader.Expect(*value, path, &json::is_string, "a text")) return {};
  const auto text = TextFromUtf8(value->get_ref<const std::string&>());
  if (!text) {
    reader.Fail(path, "holds a character that Windows-1252 cannot represent");
    return {};
  }
  if (text->size() != kHeaderLength) {
    reader.Fail(path, QuotedText(*text) + " holds " +
                          Plural(text->size(), "character", "characters") + "; a header holds " +
                          std::to_string(kHeaderLength));
  }
  return *text;
}

void ReadEntries(FieldReader& reader, const json& document, TableImage& image) {
  const Path path = kRoot.Member("entries");
  const json* entries = reader.Member(document, path, false);
  if (!entries || !reader.Expect(*entries, path, &json::is_array, "an array")) return;
  if (entries->size() != kTableEntryCount) {
    reader.Fail(path, "holds " + Plural(entries->size(), "entry", "entries") + "; a table has " +
                          std::to_string(kTableEntryCount));
    return;
  }
  for (std::size_t i = 0; i < entries->size() && !reader.failed(); ++i) {
    const json& entry = (*entries)[i];
    const Path entryPath = path.Item(i);
    if (!reader.Expect(entry, entryPath, &json::is_object, "an object")) return;
    const Path offsetPath = entryPath.Member("recordOffset");
    if (const json* offset = reader.Member(entry, offsetPath, true); offset && !offset->is_null()) {
      image.entries[i].recordOffset = reader.Integer<std::int32_t>(*offset, offsetPath);
    }
    image.entries[i].secondWord =
        reader.IntegerMember<std::uint32_t>(entry, entryPath.Member("secondWord"));
  }
}

ActorEntry ReadActor(FieldReader& reader, const json& actor, const Path& path) {
  if (!reader.Expect(actor, path, &json::is_object, "an object")) return {};
  return ActorEntry{reader.IntegerMember<std::int32_t>(actor, path.Member("frameOffset")),
                    reader.IntegerMember<std::int16_t>(actor, path.Member("objectSlot")),
                    reader.IntegerMember<std::int16_t>(actor, path.Member("meshCount"))};
}

CutSceneRecord ReadRecord(FieldReader& reader, const json& object, const Path& path) {
  CutSceneRecord record;
  if (!reader.Expect(object, path, &json::is_object, "an object")) return record;
  record.actorCount = reader.IntegerMember<std::int16_t>(object, path.Member("actorCount"));
  record.frameCount = reader.IntegerMember<std::int16_t>(object, path.Member("frameCount"));

  const Path valuesPath = path.Member("values");
  const json* values = reader.Member(object, valuesPath, true);
  if (!values || !reader.Expect(*values, valuesPath, &json::is_array, "an array")) return record;
  if (values->size() != record.values.size()) {
    reader.Fail(valuesPath, "holds " + Plural(values->size(), "value", "values") +
                                "; a record has " + std::to_string(record.values.size()));
    return record;
  }
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    record.values[i] = reader.Integer<std::int32_t>((*values)[i], valuesPath.Item(i));
  }

  const Path actorsPath = path.Member("actors");
  const json* actors = reader.Member(object, actorsPath, true);
  if (!actors || !reader.Expect(*actors, actorsPath, &json::is_array, "an array")) return record;
  const bool listed = record.actorCount >= 1 && record.actorCount <= kMaxActorCount;
  const std::size_t expected = listed ? static_cast<std::size_t>(record.actorCount) : 0;
  if (actors->size() != expected) {
    reader.Fail(actorsPath, "holds " + Plural(actors->size(), "actor", "actors") +
                                " but actorCount is " + std::to_string(record.actorCount) +
                                (listed ? "" : ", which lists none (only 1..99 are listed)"));
    return record;
  }
  record.actorEntries.reserve(expected);
  for (std::size_t i = 0; i < expected && !reader.failed(); ++i) {
    record.actorEntries.push_back(ReadActor(reader, (*actors)[i], actorsPath.Item(i)));
  }
  return record;
}

void ReadRecords(FieldReader& reader, const json& document, TableImage& image) {
  const Path path = kRoot.Member("records");
  const json* records = reader.Member(document, path, true);
  if (!records || !reader.Expect(*records, path, &json::is_array, "an array")) return;
  if (records->size() > kTableEntryCount) {
    reader.Fail(path, "holds " + Plural(records->size(), "record", "records") +
                          "; a table holds at most " + std::to_string(kTableEntryCount));
    return;
  }
  image.records.reserve(records->size());
  for (std::size_t i = 0; i < records->size() && !reader.failed(); ++i) {
    image.records.push_back(ReadRecord(reader, (*records)[i], path.Item(i)));
  }
}

void ReadUncovered(FieldReader& reader, const json& document, TableImage& image) {
  const Path path = kRoot.Member("uncovered");
  const json* runs = reader.Member(document, path, false);
  if (!runs || !reader.Expect(*runs, path, &json::is_array, "an array")) return;
  for (std::size_t i = 0; i < runs->size() && !reader.failed(); ++i) {
    const json& run = (*runs)[i];
    const Path runPath = path.Item(i);
    if (!reader.Expect(run, runPath, &json::is_object, "an object")) return;
    const Path offsetPath = runPath.Member("offset");
    const json* offset = reader.Member(run, offsetPath, true);
    const auto start =
        offset ? reader.Integer<std::uint64_t>(*offset, offsetPath, 0, kLargestFileLength) : 0;
    const Path bytesPath = runPath.Member("base64");
    const json* text = reader.Member(run, bytesPath, true);
    if (!text || !reader.Expect(*text, bytesPath, &json::is_string, "a text")) return;
    auto bytes = BytesFromBase64(text->get_ref<const std::string&>());
    if (!bytes) {
      reader.Fail(bytesPath, "is not base64");
      return;
    }
    image.uncovered.push_back(UncoveredRun{start, std::move(*bytes)});
  }
}

// nlohmann's message without its prefix ("[json.exception.parse_error.101] parse error") and
// without the text it last read, which may hold any bytes: "not JSON at line 2, column 1" and
// what is wrong there.
DocumentFailure ParseFailure(const json::exception& error) {
  std::string message = error.what();
  if (const auto prefixEnd = message.find("] "); prefixEnd != std::string::npos) {
    message.erase(0, prefixEnd + 2);
  }
  if (message.starts_with("parse error")) message.erase(0, std::string_view("parse error").size());
  if (const auto lastRead = message.find("; last read"); lastRead != std::string::npos) {
    message.erase(lastRead);
  }
  DocumentFailure failure{"not JSON", VisibleText(message)};  // a number too large, for one
  const auto at = message.find(" at line ");
  const auto colon = at == std::string::npos ? at : message.find(": ", at);
  if (colon != std::string::npos) {
    failure.where += VisibleText(message.substr(at, colon - at));
    failure.problem = VisibleText(message.substr(colon + 2));
  }
  return failure;
}

}  // namespace

std::string DescribeDocumentFailure(const DocumentFailure& failure) {
  return failure.where + ": " + failure.problem;
}

Result<TableImage, DocumentFailure> ReadTableDocument(std::string_view text) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& error) {
    return ParseFailure(error);
  }
  FieldReader reader;
  TableImage image;
  if (!reader.Expect(document, kRoot, &json::is_object, "an object")) {
    return std::move(reader).failure();
  }
  image.header = ReadHeader(reader, document);
  const Path lengthPath = kRoot.Member("fileLength");
  if (const json* length = reader.Member(document, lengthPath, false);
      length && !length->is_null()) {
    image.fileLength = reader.Integer<std::uint64_t>(*length, lengthPath, 0, kLargestFileLength);
  }
  ReadEntries(reader, document, image);
  ReadRecords(reader, document, image);
  ReadUncovered(reader, document, image);
  if (reader.failed()) return std::move(reader).failure();
  return image;
}

Json TemplateDocument() {
  return Json{{"header", "NEWTABLE"},
              {"records",
               {{{"actorCount", 1},
                 {"frameCount", 100},
                 {"values", {0, 0, 0, 0, 0}},
                 {"actors", {{{"frameOffset", 0}, {"objectSlot", -1}, {"meshCount", 1}}}}}}}};
}

}  // namespace quindle::cli
