#include "settings/store/export_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/little_endian.h"
#include "common/text.h"

namespace quindle {
namespace {

// The store file's layout.
namespace layout {
constexpr std::string_view kHeader = "REGEDIT4";
constexpr char kKeyOpen = '[';
constexpr char kKeyClose = ']';
constexpr char kPathSeparator = '\\';
constexpr char kQuote = '"';
constexpr char kEscape = '\\';
constexpr char kDefaultValueName = '@';
constexpr char kEquals = '=';
constexpr std::string_view kHexOpen = "hex(";
constexpr std::string_view kHexClose = "):";
// Forms that people write by hand, read but never written: the store writes hex(3): and hex(4):.
constexpr std::string_view kBinaryOpen = "hex:";
constexpr std::uint32_t kBinaryType = 3;
constexpr std::string_view kDwordOpen = "dword:";
constexpr std::uint32_t kDwordType = 4;
constexpr std::size_t kDwordDigits = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Blanks that an editor may leave at the end of a line, or on a line of their own; they mean
// nothing.
constexpr std::string_view kBlanks = " \t";
// What may stand between a line's last character and its line feed, in any mix: blanks, and
// carriage returns (of a Windows line end, or doubled by a tool that added its own). None of it
// is kept, so that a comment ending in a carriage return cannot come back shorter each time the
// store is written and read.
constexpr std::string_view kLineEndFiller = " \t\r";
// A line whose first character other than a blank is this is a comment.
constexpr char kCommentStart = ';';
constexpr std::size_t kMaxTypeDigits = 8;
constexpr char kByteSeparator = ',';
constexpr char kContinuation = '\\';
constexpr std::string_view kContinuationIndent = "  ";
// Hex lists break so that no line, with its ",\", is longer than this; only a name longer than
// a line makes its first line longer.
constexpr std::size_t kMaxLineLength = 80;
}  // namespace layout

std::optional<std::uint8_t> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// The Windows-1252 text of one of the store file's lines.
std::optional<std::string> Windows1252Line(std::string_view utf8) {
  // Most lines are ASCII, which is the same text in UTF-8 and in Windows-1252.
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(utf8);
  return TextFromUtf8(utf8);
}

// The store file's lines, one at a time, as they stand in the file but without their line ends
// and without the blanks and carriage returns at their ends.
class LineReader {
 public:
  explicit LineReader(std::string_view utf8) : rest_(utf8) {}

  bool AtEnd() const { return rest_.empty(); }
  std::size_t number() const { return number_; }

  std::string_view Next() {
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    ++number_;
    const std::size_t lastShown = line.find_last_not_of(layout::kLineEndFiller);
    line.remove_suffix(lastShown == std::string_view::npos ? line.size()
                                                           : line.size() - lastShown - 1);
    return line;
  }

  // The next line as Windows-1252 text; nullopt when it is not valid UTF-8 or holds a
  // character that Windows-1252 cannot represent.
  std::optional<std::string> NextText() { return Windows1252Line(Next()); }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// Reads the quoted text at the start of rest, which begins with its opening quote, and moves
// rest past the closing quote.
Result<std::string, ExportTextError> ReadQuoted(std::string_view& rest) {
  std::string text;
  std::size_t pos = 1;
  while (pos < rest.size()) {
    const char c = rest[pos];
    if (c == layout::kQuote) {
      rest.remove_prefix(pos + 1);
      return text;
    }
    if (c == layout::kEscape) {
      if (pos + 1 == rest.size()) break;
      const char escaped = rest[pos + 1];
      if (escaped != layout::kEscape && escaped != layout::kQuote) {
        return ExportTextError::UnknownEscape;
      }
      text.push_back(escaped);
      pos += 2;
      continue;
    }
    text.push_back(c);
    ++pos;
  }
  return ExportTextError::UnterminatedText;
}

// Reads "N):" of hex(N): at the start of rest and moves rest past it.
Result<std::uint32_t, ExportTextError> ReadType(std::string_view& rest) {
  std::uint32_t type = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && digits <= layout::kMaxTypeDigits) {
    const auto value = HexDigitValue(rest[digits]);
    if (!value) break;
    type = (type << 4) | *value;
    ++digits;
  }
  if (digits == 0 || digits > layout::kMaxTypeDigits ||
      rest.substr(digits, layout::kHexClose.size()) != layout::kHexClose) {
    return ExportTextError::BadType;
  }
  rest.remove_prefix(digits + layout::kHexClose.size());
  return type;
}

// The 4 little-endian bytes of dword:xxxxxxxx, eight hex digits and nothing after them.
Result<Bytes, ExportTextError> ReadDword(std::string_view digits) {
  if (digits.size() != layout::kDwordDigits) return ExportTextError::BadDword;
  std::uint32_t word = 0;
  for (const char c : digits) {
    const auto value = HexDigitValue(c);
    if (!value) return ExportTextError::BadDword;
    word = (word << 4) | *value;
  }
  Bytes bytes(4);
  little_endian::PutUint32(bytes, 0, word);
  return bytes;
}

// Appends the bytes of one line's part of a hex list: "xx,xx,...,xx", possibly empty.
Status<ExportTextError> AppendHexBytes(std::string_view items, Bytes& data) {
  if (items.empty()) return kOk;
  while (true) {
    const auto high = items.size() >= 2 ? HexDigitValue(items[0]) : std::nullopt;
    const auto low = items.size() >= 2 ? HexDigitValue(items[1]) : std::nullopt;
    if (!high || !low) return ExportTextError::BadHexByte;
    data.push_back(static_cast<std::uint8_t>((*high << 4) | *low));
    items.remove_prefix(2);
    if (items.empty()) return kOk;
    if (items[0] != layout::kByteSeparator) return ExportTextError::BadHexByte;
    items.remove_prefix(1);
  }
}

bool IsCommentLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(layout::kBlanks);
  return first != std::string_view::npos && line[first] == layout::kCommentStart;
}

class Parser {
 public:
  // A byte-order mark, which some editors put before UTF-8, is passed over.
  explicit Parser(std::string_view utf8)
      : lines_(utf8.starts_with(layout::kByteOrderMark) ? utf8.substr(layout::kByteOrderMark.size())
                                                        : utf8) {}

  Result<RegistryContent, ExportTextFailure> Run() {
    if (lines_.AtEnd()) return std::move(content_);
    const auto header = lines_.NextText();
    if (!header) return Failure(ExportTextError::NotWindows1252);
    if (*header != layout::kHeader) return Failure(ExportTextError::MissingHeader);
    while (!lines_.AtEnd()) {
      const std::string_view raw = lines_.Next();
      if (raw.empty()) {
        // Comment lines that a blank line parts from the first key line are the file's own.
        if (key_ == nullptr) content_.AddOpeningComments(TakeComments());
        continue;
      }
      // A comment is kept byte for byte, whatever characters it holds.
      if (IsCommentLine(raw)) {
        comments_.emplace_back(raw);
        continue;
      }
      const auto line = Windows1252Line(raw);
      if (!line) return Failure(ExportTextError::NotWindows1252);
      Status<ExportTextError> status = ExportTextError::UnrecognisedLine;
      if (line->front() == layout::kKeyOpen) {
        status = KeyLine(*line);
      } else if (line->front() == layout::kQuote || line->front() == layout::kDefaultValueName) {
        status = ValueLine(*line);
      }
      if (!status) return Failure(status.error());
    }
    content_.AddClosingComments(comments_);
    return std::move(content_);
  }

 private:
  ExportTextFailure Failure(ExportTextError error) const {
    return ExportTextFailure{error, lines_.number()};
  }

  // [ROOT] or [ROOT\Sub\Key]
  Status<ExportTextError> KeyLine(std::string_view line) {
    if (line.size() < 2 || line.back() != layout::kKeyClose) {
      return ExportTextError::UnterminatedKey;
    }
    const std::string_view fullPath = line.substr(1, line.size() - 2);
    const std::size_t separator = fullPath.find(layout::kPathSeparator);
    const auto root = RootKeyNamed(fullPath.substr(0, separator), RootNameCase::Any);
    if (!root) return ExportTextError::UnknownRootKey;
    std::optional<KeyPath> path = KeyPath{};
    if (separator != std::string_view::npos) {
      const std::string_view subKey = fullPath.substr(separator + 1);
      path = subKey.empty() ? std::nullopt : SplitKeyPath(subKey);
    }
    if (!path) return ExportTextError::BadKeyName;
    bool created = false;
    key_ = content_.Create(*root, *path, created);
    key_->AddComments(TakeComments());
    return kOk;
  }

  // "name"=data or @=data
  Status<ExportTextError> ValueLine(std::string_view line) {
    if (key_ == nullptr) return ExportTextError::ValueOutsideKey;
    std::string name;
    std::string_view rest = line;
    if (rest.front() == layout::kDefaultValueName) {
      rest.remove_prefix(1);
    } else {
      auto quoted = ReadQuoted(rest);
      if (!quoted) return quoted.error();
      name = std::move(quoted.value());
    }
    if (rest.empty() || rest.front() != layout::kEquals) return ExportTextError::MissingEquals;
    rest.remove_prefix(1);

    if (!rest.empty() && rest.front() == layout::kQuote) {
      auto text = ReadQuoted(rest);
      if (!text) return text.error();
      if (!rest.empty()) return ExportTextError::TrailingCharacters;
      Bytes data(text.value().begin(), text.value().end());
      data.push_back(0);
      Keep(name, REG_SZ, std::move(data));
      return kOk;
    }
    if (rest.starts_with(layout::kDwordOpen)) {
      rest.remove_prefix(layout::kDwordOpen.size());
      auto word = ReadDword(rest);
      if (!word) return word.error();
      Keep(name, layout::kDwordType, std::move(word.value()));
      return kOk;
    }
    std::uint32_t type = layout::kBinaryType;
    if (rest.starts_with(layout::kBinaryOpen)) {
      rest.remove_prefix(layout::kBinaryOpen.size());
    } else if (rest.starts_with(layout::kHexOpen)) {
      rest.remove_prefix(layout::kHexOpen.size());
      const auto typed = ReadType(rest);
      if (!typed) return typed.error();
      type = typed.value();
    } else {
      return ExportTextError::UnknownData;
    }
    auto data = ReadHexList(rest);
    if (!data) return data.error();
    Keep(name, type, std::move(data.value()));
    return kOk;
  }

  // Sets the value in the latest key, with the comment lines read since the line before.
  void Keep(const std::string& name, std::uint32_t type, Bytes data) {
    RegistryValue& value = key_->SetValue(name, type, std::move(data));
    const CommentLines comments = TakeComments();
    value.comments.insert(value.comments.end(), comments.begin(), comments.end());
  }

  CommentLines TakeComments() { return std::exchange(comments_, {}); }

  // The bytes of a hex list that begins with first and goes on over the following lines for as
  // long as a line ends in ",\".
  Result<Bytes, ExportTextError> ReadHexList(std::string_view first) {
    Bytes data;
    std::string continued;
    std::string_view items = first;
    while (true) {
      const bool continues = !items.empty() && items.back() == layout::kContinuation;
      if (!continues) {
        if (auto status = AppendHexBytes(items, data); !status) return status.error();
        return data;
      }
      items.remove_suffix(1);
      if (!items.empty()) {
        if (items.back() != layout::kByteSeparator) return ExportTextError::BadHexByte;
        items.remove_suffix(1);
      }
      if (auto status = AppendHexBytes(items, data); !status) return status.error();
      if (lines_.AtEnd()) return ExportTextError::UnfinishedHex;
      auto next = lines_.NextText();
      if (!next) return ExportTextError::NotWindows1252;
      continued = std::move(*next);
      items = continued;
      const std::size_t indent = items.find_first_not_of(layout::kBlanks);
      items.remove_prefix(indent == std::string_view::npos ? items.size() : indent);
    }
  }

  LineReader lines_;
  RegistryContent content_;
  RegistryKey* key_ = nullptr;  // the key of the latest key line
  CommentLines comments_;       // read since the latest key or value line
};

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back(layout::kQuote);
  for (const char c : text) {
    if (c == layout::kEscape || c == layout::kQuote) out.push_back(layout::kEscape);
    out.push_back(c);
  }
  out.push_back(layout::kQuote);
}

void AppendHexDigits(std::string& out, std::uint32_t value, int minimumDigits) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::array<char, layout::kMaxTypeDigits> digits{};
  int count = 0;
  do {
    digits[static_cast<std::size_t>(count++)] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 || count < minimumDigits);
  while (count > 0) out.push_back(digits[static_cast<std::size_t>(--count)]);
}

// Data that the quoted form gives back exactly: REG_SZ text, one terminating zero, no other
// zero and no line feed.
bool IsQuotableText(const RegistryValue& value) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return false;
  const auto text = std::span(value.data).first(value.data.size() - 1);
  return std::none_of(text.begin(), text.end(), [](std::uint8_t b) { return b == 0 || b == '\n'; });
}

void AppendValue(std::string& out, const RegistryValue& value) {
  const std::size_t lineStart = out.size();
  if (value.name.empty()) {
    out.push_back(layout::kDefaultValueName);
  } else {
    AppendQuoted(out, value.name);
  }
  out.push_back(layout::kEquals);
  if (IsQuotableText(value)) {
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                       value.data.size() - 1));
    out.push_back('\n');
    return;
  }
  out += layout::kHexOpen;
  AppendHexDigits(out, value.type, 1);
  out += layout::kHexClose;
  std::size_t lineLength = out.size() - lineStart;
  constexpr std::size_t kByteAndContinuation = 4;  // "xx,\"
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    if (i > 0) {
      out.push_back(layout::kByteSeparator);
      ++lineLength;
      if (lineLength + kByteAndContinuation > layout::kMaxLineLength) {
        out.push_back(layout::kContinuation);
        out.push_back('\n');
        out += layout::kContinuationIndent;
        lineLength = layout::kContinuationIndent.size();
      }
    }
    AppendHexDigits(out, value.data[i], 2);
    lineLength += 2;
  }
  out.push_back('\n');
}

}  // namespace

std::string DescribeExportTextFailure(const ExportTextFailure& failure) {
  std::string_view what;
  switch (failure.error) {
    case ExportTextError::MissingHeader:
      what = "the first line is not REGEDIT4";
      break;
    case ExportTextError::NotWindows1252:
      what = "not valid UTF-8, or a character that Windows-1252 cannot represent";
      break;
    case ExportTextError::UnterminatedKey:
      what = "a key line without its closing ]";
      break;
    case ExportTextError::UnknownRootKey:
      what = "the key path does not begin with a root key";
      break;
    case ExportTextError::BadKeyName:
      what = "an empty key name in the key path, or a path too deep";
      break;
    case ExportTextError::ValueOutsideKey:
      what = "a value before the first key";
      break;
    case ExportTextError::UnterminatedText:
      what = "a quoted text without its closing quote";
      break;
    case ExportTextError::UnknownEscape:
      what = "a backslash in quotes not followed by \\ or \"";
      break;
    case ExportTextError::MissingEquals:
      what = "no = after the value name";
      break;
    case ExportTextError::UnknownData:
      what = "the data is neither a quoted text nor hex(N):, hex: or dword:";
      break;
    case ExportTextError::BadType:
      what = "the type in hex(N) is not 1 to 8 hex digits";
      break;
    case ExportTextError::BadHexByte:
      what = "a hex byte that is not two hex digits";
      break;
    case ExportTextError::BadDword:
      what = "dword: is not followed by exactly eight hex digits";
      break;
    case ExportTextError::TrailingCharacters:
      what = "more characters after the quoted text";
      break;
    case ExportTextError::UnfinishedHex:
      what = "the hex data goes on past the end of the file";
      break;
    case ExportTextError::UnrecognisedLine:
      what = "neither a key nor a value";
      break;
  }
  return "line " + std::to_string(failure.line) + ": " + std::string(what);
}

Result<RegistryContent, ExportTextFailure> ParseExportText(std::string_view utf8) {
  return Parser(utf8).Run();
}

std::string WriteExportText(const RegistryContent& content) {
  std::string utf8;
  // Windows-1252 text not yet added to utf8; comment lines go in as they are.
  std::string text(layout::kHeader);
  text.push_back('\n');
  const auto appendComments = [&](const CommentLines& comments) {
    if (comments.empty()) return;
    utf8 += Utf8FromText(text);
    text.clear();
    for (const std::string& comment : comments) {
      utf8 += comment;
      utf8.push_back('\n');
    }
  };
  appendComments(content.openingComments());
  ForEachShownKey(content, [&](const std::string& path, const RegistryKey& key) {
    text.push_back('\n');
    appendComments(key.comments());
    text.push_back(layout::kKeyOpen);
    text += path;
    text.push_back(layout::kKeyClose);
    text.push_back('\n');
    for (const RegistryValue& value : key.values()) {
      appendComments(value.comments);
      AppendValue(text, value);
    }
  });
  appendComments(content.closingComments());
  return utf8 + Utf8FromText(text);
}

}  // namespace quindle
