#include "cli/table_document.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/base64.h"
#include "common/text.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_kind.h"

namespace quindle::cli {
namespace {

using nlohmann::json;

// What a member of an object, or an item of an array, holds.
enum class Slot {
  Document,
  Kind,
  GameVersion,
  RecordCount,
  Header,
  Entries,
  Entry,
  Records,
  Record,
  Number,
  Values,
  Actors,
  Actor,
  Uncovered,
  Run,
  Base64,
  Field,  // a number of the table, in its field's range
  View,   // anything; not read
};

struct Member {
  std::string_view name;
  Slot slot;
  bool required;
  std::optional<TableField> field;  // what a Slot::Field holds
};

// A member that holds a field of the table, named as the field is.
constexpr Member FieldMember(TableField field, bool required = true) {
  return {quindle::LayoutOf(field).name, Slot::Field, required, field};
}

// The document's layout: the members of each kind of object.
constexpr Member kRootMembers[] = {
    {"kind", Slot::Kind, false, {}},
    {"gameVersion", Slot::GameVersion, false, {}},
    {"recordCount", Slot::RecordCount, false, {}},
    {"header", Slot::Header, true, {}},
    {"entries", Slot::Entries, false, {}},
    {"records", Slot::Records, true, {}},
    FieldMember(TableField::FileLength, false),
    {"uncovered", Slot::Uncovered, false, {}},
};
constexpr Member kEntryMembers[] = {
    FieldMember(TableField::RecordOffset),
    FieldMember(TableField::SecondWord),
};
constexpr Member kRecordMembers[] = {
    {"number", Slot::Number, false, {}}, FieldMember(TableField::ActorCount),
    FieldMember(TableField::FrameCount), {"values", Slot::Values, true, {}},
    {"actors", Slot::Actors, true, {}},  {"view", Slot::View, false, {}},
};
constexpr Member kActorMembers[] = {
    FieldMember(TableField::FrameOffset),
    FieldMember(TableField::ObjectSlot),
    FieldMember(TableField::MeshCount),
    {"view", Slot::View, false, {}},
};
constexpr Member kRunMembers[] = {
    FieldMember(TableField::RunOffset),
    {"base64", Slot::Base64, true, {}},
};

// What an object holds, named for the refusal of a member it has not.
struct ObjectLayout {
  std::span<const Member> members;
  std::string_view name;  // "a record"
};

// Gives a layout for slots that are objects and nothing for arrays and scalars. Frames are opened
// only for object slots and array slots, so for a frame exactly one of LayoutOf and ArrayOf has a
// value; code that has ruled out the array dereferences this without a test.
std::optional<ObjectLayout> LayoutOf(Slot slot) {
  switch (slot) {
    case Slot::Document:
      return ObjectLayout{kRootMembers, "the document"};
    case Slot::Entry:
      return ObjectLayout{kEntryMembers, "an entry"};
    case Slot::Record:
      return ObjectLayout{kRecordMembers, "a record"};
    case Slot::Actor:
      return ObjectLayout{kActorMembers, "an actor"};
    case Slot::Run:
      return ObjectLayout{kRunMembers, "an uncovered run"};
    default:
      return std::nullopt;
  }
}

// An array's items and the most it may hold.
struct ArrayLayout {
  Slot item;
  // Room refuses the item after this many, so an index taken from Frame::items stays below it.
  std::size_t most;
  std::string_view items;  // "records"
  std::string_view bound;  // "a table holds at most", to which the most is added
};

std::optional<ArrayLayout> ArrayOf(Slot slot) {
  switch (slot) {
    case Slot::Entries:
      return ArrayLayout{Slot::Entry, kTableEntryCount, "entries", "a table has"};
    case Slot::Records:
      return ArrayLayout{Slot::Record, kTableEntryCount, "records", "a table holds at most"};
    case Slot::Values:
      return ArrayLayout{Slot::Field, std::tuple_size_v<decltype(CutSceneRecord::values)>, "values",
                         "a record has"};
    case Slot::Actors:
      return ArrayLayout{Slot::Actor, kMaxActorCount, "actors", "a record lists at most"};
    case Slot::Uncovered:
      return ArrayLayout{Slot::Run, std::numeric_limits<std::size_t>::max(), "runs", ""};
    default:
      return std::nullopt;
  }
}

// "a table has 44".
std::string BoundOf(const ArrayLayout& array) {
  return std::string(array.bound) + " " + std::to_string(array.most);
}

// Slots of whole numbers that describe the document rather than the table.
bool IsCount(Slot slot) {
  return slot == Slot::GameVersion || slot == Slot::RecordCount || slot == Slot::Number;
}

bool IsText(Slot slot) {
  return slot == Slot::Kind || slot == Slot::Header || slot == Slot::Base64;
}

// null stands for "not given" in these.
bool TakesNull(std::optional<TableField> field) {
  return field == TableField::RecordOffset || field == TableField::FileLength;
}

// Texts of the document shown in a message: at most this many characters, then "…".
constexpr std::size_t kShownCharacters = 32;

// A UTF-8 text of the document as a message shows it: cut after kShownCharacters characters,
// with control characters, quotes and backslashes escaped.
std::string ShortUtf8(std::string_view utf8) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é", the bytes C3 A9, C3 & C0 is C0 and
    // starts a character, while A9 & C0 is 80 and does not, so the two count as one.
    const bool startsCharacter = (byte & 0xC0) != 0x80;
    // The 33rd character is noticed at its first byte, before any of it is copied, so the cut
    // never splits a character. A text of exactly 32 gets no ellipsis.
    if (startsCharacter && ++characters > kShownCharacters) {
      out += "…";
      break;
    }
    // Only ASCII bytes are escaped here. Bytes from 0x80 up are copied as they are, because
    // escaping them one by one would break up the characters they form.
    if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
      out += VisibleText(utf8.substr(i, 1));
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string QuotedUtf8(std::string_view utf8) { return '"' + ShortUtf8(utf8) + '"'; }

// A single-byte text in double quotes, cut as QuotedUtf8 cuts.
std::string QuotedShort(std::string_view text) {
  // One byte is one character in this text, so its size can be compared with the limit directly.
  if (text.size() <= kShownCharacters) return QuotedText(text);
  std::string quoted = QuotedText(text.substr(0, kShownCharacters));
  // The ellipsis goes in front of the closing quote, which is the last byte of the quoted text.
  quoted.insert(quoted.size() - 1, "…");
  return quoted;
}

// For an actor this gives "frameOffset, objectSlot, meshCount and view".
std::string NamesOf(const ObjectLayout& layout) {
  std::string names;
  for (std::size_t i = 0; i < layout.members.size(); ++i) {
    if (i > 0) names += i + 1 == layout.members.size() ? " and " : ", ";
    names += layout.members[i].name;
  }
  return names;
}

// nlohmann's message without its prefix ("[json.exception.parse_error.101] parse error") and
// without the text it last read, which may hold any bytes: "not JSON at line 2, column 1" and
// what is wrong there.
DocumentFailure ParseFailure(std::string message) {
  if (const auto prefixEnd = message.find("] "); prefixEnd != std::string::npos) {
    message.erase(0, prefixEnd + 2);
  }
  if (message.starts_with("parse error")) message.erase(0, std::string_view("parse error").size());
  if (const auto lastRead = message.find("; last read"); lastRead != std::string::npos) {
    message.erase(lastRead);
  }
  DocumentFailure failure{"not JSON", VisibleText(message)};
  const auto at = message.find(" at line ");
  // When there is no position, npos is carried over into colon, so one test covers both searches
  // and the whole message stays as the problem.
  const auto colon = at == std::string::npos ? at : message.find(": ", at);
  if (colon != std::string::npos) {
    failure.where += VisibleText(message.substr(at, colon - at));
    failure.problem = VisibleText(message.substr(colon + 2));
  }
  return failure;
}

// The line and column of the byte at offset of text, counted from 1 as the parser counts them.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // For the text "{", a newline, two spaces and a quote, the quote is at offset 4: one newline
  // stands before it, so the line is 2; that newline is at 1, so the column is 4 - 2 + 1 = 3.
  // Columns count bytes, not characters. The offset is limited for the substr only.
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The record being read, with its actors as listed, whatever its count says.
struct RecordInProgress {
  CutSceneRecord record;
  // Kept apart from the record until it closes, because actorCount may come after the actors and
  // the two can be compared only then.
  std::vector<ActorEntry> actors;
  // The actor whose members are being read. Store fills it, and Close appends a copy to actors
  // when its object ends.
  ActorEntry actor;
  // Empty when the document gives no number; otherwise CloseRecord compares it with the record's
  // place.
  std::optional<std::int64_t> number;
};

// One open object or array, from the document's root down.
struct Frame {
  Slot slot = Slot::Document;  // what the object or array is
  // Points at a name in the constant layout tables, not at the parser's string, so it stays valid
  // as long as the frame does.
  std::string_view key;        // its member name in its parent object
  std::size_t index = 0;       // or its item index in its parent array
  bool isItem = false;
  std::uint32_t seen = 0;              // the members met, one bit per member of its layout
  std::size_t items = 0;               // the items met
  // An index into the layout's members, set by key() before the value arrives and replaced at the
  // next key. It stays empty in the frame of an array.
  std::optional<std::size_t> pending;  // the member whose value comes next
};

// Reads the document as the parser meets it, keeping only what the image holds. The first
// thing wrong ends the reading.
class DocumentReader final : public nlohmann::json_sax<json> {
 public:
  // The text is not copied and must outlive the reader; it is used to work out where an oversized
  // number stands.
  explicit DocumentReader(std::string_view text) : text_(text) {}

  std::optional<DocumentFailure> failure;

  // Moves the image out, so it can be called once, on a reader that is given up. The records join
  // the image only here, because until then each is still held with its actor list and number.
  Result<TableImage, DocumentFailure> Finish() && {
    if (failure) return std::move(*failure);
    image_.records.reserve(records_.size());
    for (RecordInProgress& each : records_) image_.records.push_back(std::move(each.record));
    return std::move(image_);
  }

  bool null() override {
    if (skipping()) return true;
    if (frames_.empty()) return WrongType("null");
    if (!Room()) return false;
    if (ForView()) return Took();
    const std::optional<TableField> field = NextField();
    if (!TakesNull(field)) return WrongType("null");
    if (field == TableField::RecordOffset) image_.entries[entry_].recordOffset.reset();
    return Took();
  }
  bool boolean(bool /*value*/) override {
    if (skipping()) return true;
    if (frames_.empty()) return WrongType("a boolean");
    if (!Room()) return false;
    return ForView() ? Took() : WrongType("a boolean");
  }
  bool number_integer(number_integer_t value) override { return Number(value, std::nullopt); }
  bool number_unsigned(number_unsigned_t value) override { return Number(value, std::nullopt); }
  bool number_float(number_float_t value, const string_t& written) override {
    return Number(value, written);
  }
  bool string(string_t& value) override {
    if (skipping()) return true;
    if (frames_.empty()) return WrongType("a string");
    if (!Room()) return false;
    switch (NextSlot()) {
      case Slot::View:
        break;
      case Slot::Kind:
        kind_ = value;
        break;
      case Slot::Header:
        if (!Header(value)) return false;
        break;
      case Slot::Base64: {
        auto bytes = BytesFromBase64(value);
        if (!bytes) return Fail(NextPath(), "is not base64");
        run_.bytes = std::move(*bytes);
        break;
      }
      default:
        return WrongType("a string");
    }
    return Took();
  }
  bool binary(binary_t& /*value*/) override {
    return skipping() || (Room() && WrongType("binary"));
  }

  bool start_object(std::size_t /*elements*/) override {
    if (Skip()) return true;
    if (frames_.empty()) return Open(Slot::Document);
    if (!Room()) return false;
    const Slot slot = NextSlot();
    switch (slot) {
      case Slot::Record:
        // From here until the object closes, records_.back() is the record that Store, Count and
        // Close work on.
        records_.emplace_back();
        break;
      case Slot::Actor:
        records_.back().actor = {};
        break;
      case Slot::Run:
        run_ = {};
        break;
      case Slot::Entry:
        // The parent array counts an item only when it ends, so items is still this entry's own
        // index, and Room has just kept it below kTableEntryCount.
        entry_ = frames_.back().items;
        break;
      default:
        return WrongType("an object");
    }
    return Open(slot);
  }
  bool key(string_t& name) override {
    if (skipping()) return true;
    Frame& frame = frames_.back();
    // The parser reports keys only inside objects, and a view's keys have returned above, so the
    // innermost frame has a layout.
    const ObjectLayout layout = *LayoutOf(frame.slot);
    const auto found = std::find_if(layout.members.begin(), layout.members.end(),
                                    [&](const Member& member) { return member.name == name; });
    if (found == layout.members.end()) {
      return Fail(MemberPath(ShownKey(name)),
                  "no such field; " + std::string(layout.name) + " has " + NamesOf(layout));
    }
    const auto member = static_cast<std::size_t>(found - layout.members.begin());
    // Set before the test for a repeat, because NextPath takes the member's name from pending.
    frame.pending = member;
    // In a record "values" is member 3, so its bit is 1 << 3 = 8; a second "values" finds that bit
    // set and is refused.
    if ((frame.seen & (1u << member)) != 0) return Fail(NextPath(), "given twice");
    frame.seen |= 1u << member;
    return true;
  }
  bool end_object() override {
    if (Unskip()) return true;
    const std::span<const Member> members = LayoutOf(frames_.back().slot)->members;
    for (std::size_t i = 0; i < members.size(); ++i) {
      // If records[2] has no frameCount, the failure reads "records[2].frameCount: missing".
      if (members[i].required && (frames_.back().seen & (1u << i)) == 0) {
        return Fail(MemberPath(std::string(members[i].name)), "missing");
      }
    }
    // Close must come before the pop, as its checks read this frame's index and path. Took must
    // come after it, so that the item is counted in the parent array and not in the object that
    // ended.
    if (!Close()) return false;
    frames_.pop_back();
    return Took();
  }

  bool start_array(std::size_t /*elements*/) override {
    if (Skip()) return true;
    if (frames_.empty()) return WrongType("an array");
    if (!Room()) return false;
    const Slot slot = NextSlot();
    if (!ArrayOf(slot)) return WrongType("an array");
    if (slot == Slot::Actors) records_.back().actors.clear();
    // The image's entries are written by index and do not show whether the document listed them,
    // so CloseDocument needs this flag.
    if (slot == Slot::Entries) entriesGiven_ = true;
    return Open(slot);
  }
  bool end_array() override {
    if (Unskip()) return true;
    const Frame& frame = frames_.back();
    const ArrayLayout array = *ArrayOf(frame.slot);
    // These two arrays must be full. Too many items were already refused by Room, so only a
    // shortage can be found here: 43 entries fail at the closing bracket, while a 45th fails as
    // soon as it appears.
    const bool exact = frame.slot == Slot::Entries || frame.slot == Slot::Values;
    if (exact && frame.items != array.most) {
      return Fail(PathOf(frames_.size()),
                  "holds " + CountText(frame.items, Singular(array.items), array.items) + "; " +
                      BoundOf(array));
    }
    frames_.pop_back();
    return Took();
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override {
    constexpr int kNumberOverflow = 406;
    if (error.id != kNumberOverflow) {
      failure = ParseFailure(error.what());
      return false;
    }
    // A number too large for any field: where it stands, and what the field takes.
    const std::size_t start = position - std::min(position, lastToken.size());
    const std::string number = ShortUtf8(lastToken) + " at " + LineAndColumn(text_, start);
    if (frames_.empty()) return Fail("the document", "expected an object, found " + number);
    if (skipping() || ForView() || IsCount(NextSlot())) {
      return Fail(NextPath(), number + " is a number too large to read");
    }
    if (const std::optional<TableField> field = NextField()) {
      return Fail(NextPath(), DescribeNumberRefusal(number, *field, NumberRefusal::OutOfRange));
    }
    return WrongType("the number " + number);
  }

 private:
  // Counts the open objects and arrays of the view being passed over; frames_ does not change
  // meanwhile.
  bool skipping() const { return skippedDepth_ > 0; }

  // Whether the next value, at the root or not, is a view, which is not read.
  bool ForView() const { return !frames_.empty() && NextSlot() == Slot::View; }

  // Enters an object or array of a view, or one inside it.
  bool Skip() {
    // For a view of {"a": [1]} the depth goes 1, 2, 1, 0. Each opening bracket must be matched by
    // one Unskip, or the members after the view would be ignored too.
    if (skipping()) {
      ++skippedDepth_;
      return true;
    }
    // The order matters: NextSlot needs a frame, and views stand only as members of objects, so
    // arrays are ruled out before it is asked.
    if (frames_.empty() || ArrayOf(frames_.back().slot) || NextSlot() != Slot::View) return false;
    skippedDepth_ = 1;
    return true;
  }
  bool Unskip() {
    if (!skipping()) return false;
    if (--skippedDepth_ == 0) static_cast<void>(Took());
    return true;
  }

  // Takes off the final "s", as in "runs" and "run"; "entries" is the one name in ArrayOf that
  // this does not suit.
  static std::string_view Singular(std::string_view items) {
    if (items == "entries") return "entry";
    return items.substr(0, items.size() - 1);
  }

  // What the next value is: the pending member's slot, or the next item's. A scalar view is
  // taken where it stands.
  Slot NextSlot() const {
    // Needs an open frame and, in an object, a key already met, since pending is dereferenced
    // unchecked.
    const Frame& frame = frames_.back();
    if (const auto array = ArrayOf(frame.slot)) return array->item;
    return LayoutOf(frame.slot)->members[*frame.pending].slot;
  }

  static std::string ShownKey(std::string_view name) {
    // A key can be any text, so one with dots, spaces or other such characters is quoted, lest it
    // be read as part of the path.
    const bool plain = !name.empty() && name.size() <= kShownCharacters &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                         return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '_';
                       });
    return plain ? std::string(name) : QuotedUtf8(name);
  }

  // The field of the table that the next value gives, where it is one: the pending member's, or
  // the value of a record's values that the next item is; an item past the five is taken as one
  // more value, to be refused as such.
  std::optional<TableField> NextField() const {
    const Frame& frame = frames_.back();
    if (frame.slot == Slot::Values) {
      constexpr std::size_t kLastValue = std::tuple_size_v<decltype(CutSceneRecord::values)> - 1;
      return ValueField(std::min(frame.items, kLastValue));
    }
    if (ArrayOf(frame.slot)) return std::nullopt;
    return LayoutOf(frame.slot)->members[*frame.pending].field;
  }

  // The path of the object or array that frames_[depth - 1] is ("" for the root).
  std::string PathOf(std::size_t depth) const {
    std::string path;
    // Starts at 1 because the root has no name. Frames for records, item 2, actors and item 0 give
    // "records[2].actors[0]".
    for (std::size_t i = 1; i < depth; ++i) {
      const Frame& frame = frames_[i];
      if (frame.isItem) {
        path += "[" + std::to_string(frame.index) + "]";
      } else {
        path += (path.empty() ? "" : ".") + std::string(frame.key);
      }
    }
    return path;
  }

  // The path of a member of the innermost object.
  std::string MemberPath(const std::string& name) const {
    const std::string path = PathOf(frames_.size());
    return path.empty() ? name : path + "." + name;
  }

  // The path of the next value.
  std::string NextPath() const {
    const Frame& frame = frames_.back();
    if (ArrayOf(frame.slot)) {
      // The item has not been counted yet, so the number of items so far is its index.
      return PathOf(frames_.size()) + "[" + std::to_string(frame.items) + "]";
    }
    return MemberPath(std::string(LayoutOf(frame.slot)->members[*frame.pending].name));
  }

  bool Fail(std::string where, std::string problem) {
    // Keeps the first failure. The result is always false, so a handler can return it directly to
    // stop the parser.
    if (!failure) failure = DocumentFailure{std::move(where), std::move(problem)};
    return false;
  }

  bool WrongType(std::string_view found) {
    if (frames_.empty()) {
      return Fail("the document", "expected an object, found " + std::string(found));
    }
    const Slot slot = NextSlot();
    std::string expected = "an object";
    if (const auto field = NextField()) {
      expected = "a whole number in " + RangeText(RangeOf(*field));
    } else if (IsCount(slot)) {
      expected = "a whole number";
    } else if (IsText(slot)) {
      expected = "a text";
    } else if (ArrayOf(slot)) {
      expected = "an array";
    }
    return Fail(NextPath(), "expected " + expected + ", found " + std::string(found));
  }

  // Whether the innermost array takes one more item.
  bool Room() {
    // The root value belongs to no array and so always has room. Handlers ask this before looking
    // at the value's type, so an extra item is reported as one too many whatever it holds.
    if (frames_.empty()) return true;
    const Frame& frame = frames_.back();
    const auto array = ArrayOf(frame.slot);
    if (!array || frame.items < array->most) return true;
    return Fail(PathOf(frames_.size()), "holds more than " + std::to_string(array->most) + " " +
                                            std::string(array->items) + "; " + BoundOf(*array));
  }

  // An object or array opens for slot, as the next value of the one it is in.
  bool Open(Slot slot) {
    Frame frame;
    frame.slot = slot;
    if (!frames_.empty()) {
      // The frame is completed before push_back, which may move the stack's storage and leave this
      // reference dangling.
      const Frame& parent = frames_.back();
      if (ArrayOf(parent.slot)) {
        frame.isItem = true;
        frame.index = parent.items;
      } else {
        frame.key = LayoutOf(parent.slot)->members[*parent.pending].name;
      }
    }
    frames_.push_back(frame);
    return true;
  }

  // A value is in: the next item of an array comes.
  bool Took() {
    // In an object nothing is counted, since key() keeps track of the members there.
    if (!frames_.empty() && ArrayOf(frames_.back().slot)) ++frames_.back().items;
    return true;
  }

  bool Number(GivenNumber number, const std::optional<string_t>& written) {
    if (skipping()) return true;
    if (frames_.empty()) return WrongType("a number");
    if (!Room()) return false;
    const Slot slot = NextSlot();
    const auto shown = [&] {
      if (written) return ShortUtf8(*written);
      if (const auto* value = std::get_if<std::uint64_t>(&number)) return std::to_string(*value);
      return std::to_string(std::get<std::int64_t>(number));
    };
    if (ForView()) return Took();
    if (IsCount(slot)) {
      // Any whole number of 0 or more, which the document's description is checked against.
      const auto whole = FieldNumber(TableField::FileLength, number);
      if (!whole) return Fail(NextPath(), shown() + " is not a whole number of 0 or more");
      Count(slot, whole.value());
      return Took();
    }
    const std::optional<TableField> field = NextField();
    if (!field) return WrongType("a number");
    const auto value = FieldNumber(*field, number);
    if (!value) return Fail(NextPath(), DescribeNumberRefusal(shown(), *field, value.error()));
    Store(*field, value.value());
    return Took();
  }

  void Count(Slot slot, std::int64_t value) {
    switch (slot) {
      case Slot::GameVersion:
        gameVersion_ = value;
        break;
      case Slot::RecordCount:
        recordCount_ = value;
        break;
      default:  // Slot::Number
        records_.back().number = value;
        break;
    }
  }

  void Store(TableField field, std::int64_t value) {
    switch (quindle::LayoutOf(field).owner) {
      case FieldOwner::Entry:
        if (field == TableField::RecordOffset) {
          image_.entries[entry_].recordOffset = static_cast<std::int32_t>(value);
        } else {
          image_.entries[entry_].secondWord = static_cast<std::uint32_t>(value);
        }
        break;
      case FieldOwner::Record:
        SetField(records_.back().record, field, value);
        break;
      case FieldOwner::Actor:
        SetField(records_.back().actor, field, value);
        break;
      case FieldOwner::File:
        if (field == TableField::FileLength) {
          image_.fileLength = static_cast<std::uint64_t>(value);
        } else {
          run_.offset = static_cast<std::uint64_t>(value);
        }
        break;
    }
  }

  bool Header(std::string_view utf8) {
    auto header = HeaderFromUtf8(utf8);
    if (header) {
      image_.header = std::move(header).value();
      return true;
    }
    const std::string path = NextPath();
    // A character in the error means the text could not be converted; without one, the length is
    // what is wrong.
    if (const auto& character = header.error().character) {
      const std::string place = "character " + std::to_string(character->position);
      if (!character->codePoint) return Fail(path, place + " is not UTF-8");
      return Fail(path, place + ", " + CodePointName(*character->codePoint) +
                            ", is not one that Windows-1252 can represent");
    }
    return Fail(path, QuotedShort(TextFromUtf8(utf8).value_or(std::string())) + " holds " +
                          CountText(header.error().characterCount, "character", "characters") +
                          "; a header holds " + std::to_string(kHeaderLength));
  }

  // What an object that ends hands on to the image.
  bool Close() {
    // Entries need nothing here, because Store has written their members straight into the image.
    const Frame& frame = frames_.back();
    switch (frame.slot) {
      case Slot::Actor:
        records_.back().actors.push_back(records_.back().actor);
        return true;
      case Slot::Record:
        return CloseRecord(frame);
      case Slot::Run:
        // Leaves run_ moved from; start_object resets it before the next run is read.
        image_.uncovered.push_back(std::move(run_));
        return true;
      case Slot::Document:
        return CloseDocument();
      default:
        return true;
    }
  }

  bool CloseRecord(const Frame& frame) {
    RecordInProgress& each = records_.back();
    const std::string path = PathOf(frames_.size());
    // Cut-scenes count from 1 and items from 0, so records[2] must be number 3 if it gives a
    // number.
    const auto number = static_cast<std::int64_t>(frame.index) + 1;
    if (each.number && *each.number != number) {
      return Fail(path + ".number", "cut-scene " + std::to_string(*each.number) + " stands at " +
                                        path + ", the place of cut-scene " +
                                        std::to_string(number) +
                                        " (records[i] is cut-scene i + 1)");
    }
    CutSceneRecord& record = each.record;
    if (!CheckActorList(record.actorCount, each.actors.size())) {
      // Tells two mistakes apart in the message: a count that differs from the actors listed, and
      // a count for which no actors may be listed at all.
      const bool lists = ListedActorCount(record.actorCount) > 0;
      return Fail(path + ".actors",
                  "holds " + CountText(each.actors.size(), "actor", "actors") +
                      " but actorCount is " + std::to_string(record.actorCount) +
                      (lists ? ""
                             : ", which lists none (only 1.." + std::to_string(kMaxActorCount) +
                                   " are listed)"));
    }
    record.actorEntries = std::move(each.actors);
    return true;
  }

  // The document's description of the file must agree with what it lists, and a document of a
  // whole file lists every record read from it.
  bool CloseDocument() {
    // Runs when the root object ends, as its members may come in any order. Each description is
    // checked only if it was given, so a document with just a header and records can hold fewer
    // records than a whole file.
    const std::size_t listed = records_.size();
    const std::string holds = "holds " + CountText(listed, "record", "records");
    if (kind_) {
      if (*kind_ != "table" && *kind_ != "package") {
        return Fail("kind", QuotedUtf8(*kind_) + " is neither \"table\" nor \"package\"");
      }
      const bool package = *kind_ == "package";
      const std::int64_t version = package ? kPackageVersion : kPlainTableVersion;
      const std::size_t count = package ? kPackageRecords : kTableRecords;
      if (gameVersion_ && *gameVersion_ != version) {
        return Fail("gameVersion", std::to_string(*gameVersion_) + ", but a " + *kind_ +
                                       " is of game version " + std::to_string(version));
      }
      if (listed != count) {
        return Fail("records", holds + ", but a " + *kind_ + " lists " + std::to_string(count));
      }
    } else if (gameVersion_ && *gameVersion_ != kPlainTableVersion &&
               *gameVersion_ != kPackageVersion) {
      return Fail("gameVersion",
                  std::to_string(*gameVersion_) + " is neither 5 (a table) nor 4 (a package)");
    }
    if (recordCount_ && *recordCount_ != static_cast<std::int64_t>(listed)) {
      return Fail("recordCount", std::to_string(*recordCount_) + ", but records " + holds);
    }
    // This catches a whole-file document that gives no kind; with a kind, the count has already
    // been checked above.
    if (entriesGiven_ && image_.fileLength && listed != kTableRecords &&
        listed != kPackageRecords) {
      return Fail("records", holds +
                                 "; a document with entries and fileLength describes a whole "
                                 "file and lists every record read from it: " +
                                 std::to_string(kTableRecords) + ", or " +
                                 std::to_string(kPackageRecords) + " of a package");
    }
    return true;
  }

  static constexpr std::size_t kTableRecords = kPlainTableRecordCount;
  static constexpr std::size_t kPackageRecords = kPackageRecordCount;

  std::string_view text_;
  std::vector<Frame> frames_;
  std::size_t skippedDepth_ = 0;
  TableImage image_;
  // The last one is the record being read; Finish moves them all into the image.
  std::vector<RecordInProgress> records_;
  std::size_t entry_ = 0;
  UncoveredRun run_;
  std::optional<std::string> kind_;
  std::optional<std::int64_t> gameVersion_;
  std::optional<std::int64_t> recordCount_;
  bool entriesGiven_ = false;
};

}  // namespace

std::string DescribeDocumentFailure(const DocumentFailure& failure) {
  return failure.where + ": " + failure.problem;
}

// The text is only viewed and must stay in place during the call. A failure may come even after
// the root object has closed, because by default sax_parse refuses anything but whitespace after
// it.
Result<TableImage, DocumentFailure> ReadTableDocument(std::string_view text) {
  DocumentReader reader(text);
  if (!json::sax_parse(text.begin(), text.end(), &reader) && !reader.failure) {
    return DocumentFailure{"not JSON", "the document ends early"};
  }
  return std::move(reader).Finish();
}

// Holds the smallest set of members the reader asks for, plus number. Without kind, entries and
// fileLength, one record is enough; its number 1 fits index 0, and actorCount 1 fits the one actor
// listed. nlohmann makes an object of a braced list of name and value pairs, so the extra braces
// around the record and the actor make arrays of one item.
Json TemplateDocument() {
  return Json{{"header", "NEWTABLE"},
              {"records",
               {{{"number", 1},
                 {"actorCount", 1},
                 {"frameCount", 100},
                 {"values", {0, 0, 0, 0, 0}},
                 {"actors", {{{"frameOffset", 0}, {"objectSlot", -1}, {"meshCount", 1}}}}}}}};
}

}  // namespace quindle::cli
