// The store file's text: what it looks like, that it gives back every byte, and what a damaged
// one reports.

#include "settings/store/export_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport/bytes.h"

namespace quindle {
namespace {

using testing::BytesOf;

// Create is called for every value, even when the key is already there, so a later Put on the same
// path adds to that key and a test can build it up one value at a time. What Create reports in
// created is dropped. data is a string_view so that it can carry zero bytes: a plain literal ends
// before its first zero, and a caller that wants the zero stored passes the length itself.
void Put(RegistryContent& tree, HKEY root, const KeyPath& path, const std::string& name,
         std::uint32_t type, std::string_view data) {
  bool created = false;
  tree.Create(root, path, created)->SetValue(name, type, BytesOf(data));
}

// The data of a value, or "<missing>".
std::string DataOf(const RegistryContent& tree, HKEY root, const KeyPath& path,
                   const std::string& name) {
  // A missing key and a missing value both come out as "<missing>", so a comparison fails with
  // readable text instead of a null pointer being followed.
  const RegistryKey* key = tree.Find(root, path);
  const RegistryValue* value = key != nullptr ? key->FindValue(name) : nullptr;
  if (value == nullptr) return "<missing>";
  return std::string(value->data.begin(), value->data.end());
}

// ADD_FAILURE marks the test as failed without stopping it. A text that does not parse therefore
// reports its line and reason here, and the caller goes on with an empty registry.
RegistryContent Parsed(std::string_view text) {
  auto parsed = ParseExportText(text);
  if (!parsed) {
    ADD_FAILURE() << DescribeExportTextFailure(parsed.error());
    return RegistryContent();
  }
  return std::move(parsed.value());
}

TEST(RegistryFile, WritesKeysAndValuesInTheExportFormat) {
  RegistryContent tree;
  bool created = false;
  // The parents come into being with the deepest key. "software" is given no value anywhere in
  // this test, yet it must still get a section of its own in the text.
  tree.Create(HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, created);
  // The length 14 takes in the closing zero. REG_SZ data that ends in its zero is written quoted,
  // without that zero and with backslashes and quotes escaped; the byte 0x80 is the euro sign in
  // Windows-1252 and becomes the three UTF-8 bytes E2 82 AC.
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin"}, "OrvaneObjIDFile", REG_SZ,
      std::string_view("C:\\Games\\\"x\"\x80\0", 14));
  // A value really named "@" is written with its name in quotes, which keeps it apart from the
  // unnamed value, written as a bare @.
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin"}, "@", REG_BINARY, "\x01\x02");
  // Three bytes without a closing zero. Quoted text would read back with a zero added, so this has
  // to be written as hex(1):43,3a,5c to keep its length.
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, "DestWADFolder", REG_SZ,
      "C:\\");
  // No bytes at all and a single zero byte are different data: the first becomes hex(1): with
  // nothing after it, the second becomes "".
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, "Empty", REG_SZ, "");
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, "Zero", REG_SZ,
      std::string_view("\0", 1));
  // This text does end in its zero, but a quoted text has to stay on one line, so the line feed
  // forces hex.
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, "Lines", REG_SZ,
      std::string_view("a\nb\0", 4));
  // Only REG_SZ is written quoted. Type 2 goes out as hex although its bytes are plain text with a
  // closing zero.
  Put(tree, HKEY_LOCAL_MACHINE, {"software", "Osmarin", "Kestrova"}, "Expand", 2,
      std::string_view("%x%\0", 4));
  Put(tree, HKEY_CURRENT_USER, {}, "", REG_SZ, std::string_view("at the root\0", 12));
  // The key name is split into two literals because a hex escape takes in all the hex digits that
  // follow it: \xDF directly before e would be read as \xDFe. The type shows that all 32 bits are
  // written, as ffffffff.
  Put(tree, HKEY_DYN_DATA,
      {"Gr\xF6\xDF"
       "e"},
      "max", 0xFFFFFFFF, "");

  // Root keys come out in the order of their handle values, not in the order they were filled,
  // while the values of a key keep the order in which they were added. HKEY_CURRENT_USER has a
  // section because it holds a value itself; HKEY_LOCAL_MACHINE holds none and appears only as the
  // start of its sub-keys' paths.
  const std::string expected =
      "REGEDIT4\n"
      "\n"
      "[HKEY_CURRENT_USER]\n"
      "@=\"at the root\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\software]\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\software\\Osmarin]\n"
      "\"OrvaneObjIDFile\"=\"C:\\\\Games\\\\\\\"x\\\"\xE2\x82\xAC\"\n"
      "\"@\"=hex(3):01,02\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova]\n"
      "\"DestWADFolder\"=hex(1):43,3a,5c\n"
      "\"Empty\"=hex(1):\n"
      "\"Zero\"=\"\"\n"
      "\"Lines\"=hex(1):61,0a,62,00\n"
      "\"Expand\"=hex(2):25,78,25,00\n"
      "\n"
      "[HKEY_DYN_DATA\\Gr\xC3\xB6\xC3\x9F"
      "e]\n"
      "\"max\"=hex(ffffffff):\n";
  const std::string text = WriteExportText(tree);
  EXPECT_EQ(text, expected);

  // It reads back into the same registry.
  const RegistryContent back = Parsed(text);
  // Writing the parsed registry again compares names, types, order and data in one step. The
  // lookups after it check the bytes themselves, which catches a mistake that writing and reading
  // would make in opposite ways and so cancel out.
  EXPECT_EQ(WriteExportText(back), expected);
  EXPECT_EQ(DataOf(back, HKEY_LOCAL_MACHINE, {"Software", "Osmarin"}, "OrvaneObjIDFile"),
            std::string("C:\\Games\\\"x\"\x80\0", 14));
  EXPECT_EQ(DataOf(back, HKEY_CURRENT_USER, {}, ""), std::string("at the root\0", 12));
  // Lookups ignore case, but the key keeps the spelling it was created with.
  EXPECT_EQ(back.Find(HKEY_LOCAL_MACHINE, {"SOFTWARE"})->name(), "software");
  EXPECT_EQ(back.Find(HKEY_LOCAL_MACHINE, {"Software", "Osmarin"})->FindValue("@")->type,
            REG_BINARY);
}

TEST(RegistryFile, GivesBackEveryByteValueInNamesTextsAndHexData) {
  std::string text;      // every byte a quoted text can hold
  std::string keyName;   // every byte a key name can hold
  std::string allBytes;  // every byte
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. A zero and a line feed are left out of text since they cannot stand inside quotes, and a
  // backslash also out of keyName since it separates keys.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    allBytes.push_back(c);
    if (c != '\0' && c != '\n') text.push_back(c);
    if (c != '\0' && c != '\n' && c != '\\') keyName.push_back(c);
  }
  RegistryContent tree;
  Put(tree, HKEY_USERS, {keyName, "sub"}, text, REG_SZ, text + '\0');
  Put(tree, HKEY_USERS, {keyName, "sub"}, "hex", REG_BINARY, allBytes);
  // REG_SZ again, but the data contains a zero and a line feed in its middle and ends in 0xFF, so
  // it cannot be quoted.
  Put(tree, HKEY_USERS, {keyName, "sub"}, "text with every byte", REG_SZ, allBytes);

  const std::string file = WriteExportText(tree);
  // The text with its terminating zero is written quoted, the rest as hex.
  const std::size_t hexText = file.find("hex(1)");
  EXPECT_NE(hexText, std::string::npos);
  // Finding the same place from both ends means that hex(1) occurs exactly once, for the value
  // with all bytes; the text that ends in its zero must have been written quoted. The byte runs in
  // the names and texts ascend, so they cannot spell "hex(1)" by themselves.
  EXPECT_EQ(hexText, file.rfind("hex(1)"));
  EXPECT_NE(file.find("hex(3)"), std::string::npos);

  const RegistryContent back = Parsed(file);
  const RegistryKey* key = back.Find(HKEY_USERS, {keyName, "sub"});
  ASSERT_NE(key, nullptr);
  // Find ignores case, so finding the key does not prove its name; the exact bytes are compared
  // here.
  EXPECT_EQ(back.Root(HKEY_USERS)->SubKeys()[0]->name(), keyName);
  ASSERT_EQ(key->values().size(), 3u);
  EXPECT_EQ(key->values()[0].name, text);
  EXPECT_EQ(key->values()[0].data, BytesOf(text + '\0'));
  EXPECT_EQ(key->values()[1].data, BytesOf(allBytes));
  EXPECT_EQ(key->values()[2].data, BytesOf(allBytes));
  EXPECT_EQ(key->values()[2].type, REG_SZ);
}

TEST(RegistryFile, LongHexListsGoOnOverIndentedLines) {
  std::string data;
  // 7 and 256 have no common factor, so the bytes run through all 256 values before they repeat.
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i * 7));
  // The name alone is longer than the 80 columns of a line, so its first line cannot keep to the
  // limit and the loop below exempts it. Its continuation lines are still checked.
  const std::string longName(90, 'n');
  RegistryContent tree;
  Put(tree, HKEY_CURRENT_CONFIG, {"K"}, "blob", REG_BINARY, data);
  Put(tree, HKEY_CURRENT_CONFIG, {"K"}, longName, REG_BINARY, data.substr(0, 30));

  const std::string file = WriteExportText(tree);
  std::istringstream lines(file);
  std::string line;
  std::string previous;
  int continued = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    if (line.rfind("\"" + longName, 0) != 0) {
      EXPECT_LE(line.size(), 80u);
    }
    // A line that ends in a comma and a backslash goes on in the next, which must begin with
    // exactly two blanks: the first check wants two, the second forbids a third.
    if (previous.size() >= 2 && previous.substr(previous.size() - 2) == ",\\") {
      EXPECT_EQ(line.substr(0, 2), "  ");
      EXPECT_NE(line[2], ' ');
      ++continued;
    }
    previous = line;
  }
  // Each byte takes three characters, two digits and a comma, so 1000 bytes need 3000 characters.
  // At 80 a line that is 37 in whole numbers, and the indent and the backslash take room as well.
  EXPECT_GT(continued, 1000 * 3 / 80);

  const RegistryContent back = Parsed(file);
  EXPECT_EQ(DataOf(back, HKEY_CURRENT_CONFIG, {"K"}, "blob"), data);
  EXPECT_EQ(DataOf(back, HKEY_CURRENT_CONFIG, {"K"}, longName), data.substr(0, 30));
}

TEST(RegistryFile, ReadsWhatAnEditorMayLeaveBehind) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> values;  // name and data in key K
  };
  // Quoted text is read back with a terminating zero, so "x" in the file means two bytes. The hex
  // cases list their bytes exactly and get no zero added.
  const std::string x = std::string("x\0", 2);
  const std::vector<Case> cases = {
      {"no line feed at the end", "REGEDIT4\n\n[HKEY_USERS\\K]\n\"v\"=\"x\"", {{"v", x}}},
      {"carriage returns",
       "REGEDIT4\r\n\r\n[HKEY_USERS\\K]\r\n\"v\"=hex(1):41,\\\r\n  42\r\n",
       {{"v", "AB"}}},
      {"blank lines anywhere", "REGEDIT4\n\n\n[HKEY_USERS\\K]\n\n\"v\"=\"x\"\n\n\n", {{"v", x}}},
      {"a key twice gathers both",
       "REGEDIT4\n[HKEY_USERS\\K]\n\"a\"=\"1\"\n[hkey_users\\k]\n\"v\"=\"2\"\n",
       {{"a", std::string("1\0", 2)}, {"v", std::string("2\0", 2)}}},
      {"a value twice keeps the later",
       "REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=\"1\"\n\"V\"=\"2\"\n",
       {{"v", std::string("2\0", 2)}}},
      {"upper-case hex, tab indent, empty first line",
       "REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=hex(1):\\\n\t4A,\\\n  4b\n",
       {{"v", "JK"}}},
      {"a parent key given only by its child", "REGEDIT4\n[HKEY_USERS\\K\\deeper]\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RegistryContent tree = Parsed(c.text);
    // This is the whole check for the last case, which lists no values: K must exist though only
    // its child has a line in the file.
    ASSERT_NE(tree.Find(HKEY_USERS, {"K"}), nullptr);
    for (const auto& [name, data] : c.values) {
      EXPECT_EQ(DataOf(tree, HKEY_USERS, {"K"}, name), data) << name;
    }
  }

  // An empty file is an empty registry.
  const RegistryContent empty = Parsed("");
  // A text with no bytes needs no header, whereas one that starts with a blank line is refused as
  // MissingHeader.
  EXPECT_EQ(WriteExportText(empty), "REGEDIT4\n");
}

TEST(RegistryFile, ReadsBlanksAndKeepsCommentLinesWhereTheyStood) {
  struct Case {
    const char* what;
    std::string text;
    std::string written;
  };
  // The form the writer gives this small registry, with one blank line before a key. The cases
  // that differ from it only in blanks, blank lines or carriage returns must all come back to it.
  const std::string kv = "REGEDIT4\n\n[HKEY_USERS\\K]\n\"v\"=\"x\"\n";
  // A comment belongs to the key or value line after it and moves with it: "; about A" stands
  // below [HKEY_USERS\B] but is written above [HKEY_USERS\A]. At the top of the file a blank line
  // decides: "; Written by hand." has one after it and stays under the header, while "; one"
  // directly before a key goes with that key. Blanks before a comment are kept and those after it
  // dropped. Its bytes come back unchanged, even where they are not UTF-8.
  const std::vector<Case> cases = {
      {"a blank after ]", "REGEDIT4\n[HKEY_USERS\\K] \n\"v\"=\"x\"\n", kv},
      {"blanks and a tab after a value", "REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=\"x\" \t\n", kv},
      {"a blank after the header", "REGEDIT4 \r\n[HKEY_USERS\\K]\r\n\"v\"=\"x\"\r\n", kv},
      {"lines of blanks", "REGEDIT4\n   \n[HKEY_USERS\\K]\n\t\n\"v\"=\"x\"\n  ", kv},
      {"carriage returns doubled, or among blanks, at ends of lines",
       "REGEDIT4\r\r\n[HKEY_USERS\\K]\r \r\n\r\r\n\"v\"=\"x\"\t\r\r\n", kv},
      {"carriage returns after a comment, with no line feed at the end", "REGEDIT4\n;\r\r",
       "REGEDIT4\n;\n"},
      {"carriage returns and blanks after comments, and inside one",
       "REGEDIT4\n; one\r \n[HKEY_USERS\\K]\n;\r two\r\r\r\n\"v\"=\"x\"\n",
       "REGEDIT4\n\n; one\n[HKEY_USERS\\K]\n;\r two\n\"v\"=\"x\"\n"},
      {"blanks after a hex line that goes on, and after its last",
       "REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=hex(1):41,\\  \n  42  \n",
       "REGEDIT4\n\n[HKEY_USERS\\K]\n\"v\"=hex(1):41,42\n"},
      {"comments before the first key, a key, a value and at the end",
       "REGEDIT4\n; Written by hand.\n\n[HKEY_USERS\\K]\n\"a\"=\"1\"\n; about v\n  ;  indented \n"
       "\"v\"=\"x\"\n\n; about L\n[HKEY_USERS\\L]\n; the end\n",
       "REGEDIT4\n; Written by hand.\n\n[HKEY_USERS\\K]\n\"a\"=\"1\"\n; about v\n  ;  indented\n"
       "\"v\"=\"x\"\n\n; about L\n[HKEY_USERS\\L]\n; the end\n"},
      {"comments go with their keys, which are written in order",
       "REGEDIT4\n[HKEY_USERS\\B]\n; about A\n[HKEY_USERS\\A]\n; about the root\n"
       "[HKEY_CURRENT_USER]\n",
       "REGEDIT4\n\n; about the root\n[HKEY_CURRENT_USER]\n\n; about A\n[HKEY_USERS\\A]\n\n"
       "[HKEY_USERS\\B]\n"},
      {"a file of comments only", "REGEDIT4\n;one\n\n; two\n", "REGEDIT4\n;one\n; two\n"},
      {"comments in any characters, or not UTF-8 at all",
       "REGEDIT4\n[HKEY_USERS\\K]\n; \xD0\x9F\xD1\x83\xD1\x82\xD1\x8C \xE2\x9C\x93\n; Gr\xF6\xDF"
       "e\n",
       "REGEDIT4\n\n[HKEY_USERS\\K]\n; \xD0\x9F\xD1\x83\xD1\x82\xD1\x8C \xE2\x9C\x93\n; Gr\xF6\xDF"
       "e\n"},
      {"a comment in Windows-1252 characters",
       "REGEDIT4\n[HKEY_USERS\\K]\n; Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC\n",
       "REGEDIT4\n\n[HKEY_USERS\\K]\n; Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string written = WriteExportText(Parsed(c.text));
    EXPECT_EQ(written, c.written);
    // What the writer produces must be stable: reading and writing it once more changes nothing,
    // so comments do not wander from one save to the next.
    EXPECT_EQ(WriteExportText(Parsed(written)), written);
  }
}

TEST(RegistryFile, ReadsTheHandWrittenFormsOfBinaryAndDwordData) {
  // One byte order mark before the header is skipped. hex without a type means REG_BINARY, and
  // dword is type 4 with its eight digits, in either case, stored lowest byte first: 1234abCD
  // becomes cd ab 34 12.
  const RegistryContent tree =
      Parsed("\xEF\xBB\xBFREGEDIT4\n[HKEY_USERS\\K]\n\"b\"=hex:01,ff\n\"d\"=dword:1234abCD\n");
  const RegistryKey* key = tree.Find(HKEY_USERS, {"K"});
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->FindValue("b"), nullptr);
  EXPECT_EQ(key->FindValue("b")->type, REG_BINARY);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(key->FindValue("b")->data, (Bytes{0x01, 0xFF}));
  ASSERT_NE(key->FindValue("d"), nullptr);
  EXPECT_EQ(key->FindValue("d")->type, 4u);
  EXPECT_EQ(key->FindValue("d")->data, (Bytes{0xCD, 0xAB, 0x34, 0x12}));
  // Written back in the one form the store writes for data that is not a quoted text.
  EXPECT_EQ(WriteExportText(tree),
            "REGEDIT4\n\n[HKEY_USERS\\K]\n\"b\"=hex(3):01,ff\n\"d\"=hex(4):cd,ab,34,12\n");
}

TEST(RegistryFile, ADamagedFileNamesTheLineAndWhatIsWrong) {
  std::string tooDeep = "[HKEY_USERS";
  // The loop includes kMaxKeyDepth itself, so the path has kMaxKeyDepth + 1 sub-keys.
  for (std::size_t depth = 0; depth <= kMaxKeyDepth; ++depth) tooDeep += "\\k";
  tooDeep += "]";

  struct Case {
    std::string text;
    ExportTextError error;
    std::size_t line;
  };
  const std::string key = "REGEDIT4\n\n[HKEY_USERS\\K]\n";  // a value on line 4 follows
  const std::vector<Case> cases = {
      {"REGEDIT5\n", ExportTextError::MissingHeader, 1},
      {"\n[HKEY_USERS\\K]\n", ExportTextError::MissingHeader, 1},
      {"\xEF\xBB\xBF\xEF\xBB\xBFREGEDIT4\n", ExportTextError::NotWindows1252, 1},  // U+FEFF
      {"REGEDIT4\n\n[HKEY_USERS\\K\n", ExportTextError::UnterminatedKey, 3},
      {"REGEDIT4\n[HKEY_NOWHERE\\K]\n", ExportTextError::UnknownRootKey, 2},
      {"REGEDIT4\n[HKEY_USERS\\a\\\\b]\n", ExportTextError::BadKeyName, 2},
      {"REGEDIT4\n[HKEY_USERS\\]\n", ExportTextError::BadKeyName, 2},
      {"REGEDIT4\n" + tooDeep + "\n", ExportTextError::BadKeyName, 2},
      {"REGEDIT4\n\"v\"=\"x\"\n", ExportTextError::ValueOutsideKey, 2},
      {key + "\"v\"=\"x\n", ExportTextError::UnterminatedText, 4},
      {key + "\"v=\"x\"\n", ExportTextError::MissingEquals, 4},
      {key + "\"v\"=\"a\\n\"\n", ExportTextError::UnknownEscape, 4},
      {key + "\"v\"\n", ExportTextError::MissingEquals, 4},
      {key + "\"v\"=word:00000001\n", ExportTextError::UnknownData, 4},
      {key + "\"v\"=dword:0000001\n", ExportTextError::BadDword, 4},
      {key + "\"v\"=dword:000000001\n", ExportTextError::BadDword, 4},
      {key + "\"v\"=dword:0000000g\n", ExportTextError::BadDword, 4},
      {key + "\"v\"=hex:0g\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(zz):01\n", ExportTextError::BadType, 4},
      {key + "\"v\"=hex(123456789):01\n", ExportTextError::BadType, 4},
      {key + "\"v\"=hex(1:01\n", ExportTextError::BadType, 4},
      {key + "\"v\"=hex(1):0g\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(1):1\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(1):01,\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(1):01 02\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(1):01\\\n  02\n", ExportTextError::BadHexByte, 4},
      {key + "\"v\"=hex(1):01,\\\n  02,\\\n  0x\n", ExportTextError::BadHexByte, 6},
      {key + "\"v\"=hex(1):01,\\\n", ExportTextError::UnfinishedHex, 4},
      {key + "\"v\"=\"x\" y\n", ExportTextError::TrailingCharacters, 4},
      {key + "v=\"x\"\n", ExportTextError::UnrecognisedLine, 4},
      {key + "# not a comment\n", ExportTextError::UnrecognisedLine, 4},
      {key + "\"v\"=hex(1):01,\\\n; a comment\n", ExportTextError::BadHexByte, 5},
      {key + "\"v\"=\"\xFF\"\n", ExportTextError::NotWindows1252, 4},
      {key + "\"v\"=\"\xC4\x80\"\n", ExportTextError::NotWindows1252, 4},  // U+0100
      {key + "\"v\"=hex(1):01,\\\n  \xC4\x80\n", ExportTextError::NotWindows1252, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto parsed = ParseExportText(c.text);
    // Ends the test before error() is asked of a result that holds a registry.
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().error, c.error);
    EXPECT_EQ(parsed.error().line, c.line);
  }

  EXPECT_EQ(DescribeExportTextFailure({ExportTextError::UnterminatedKey, 3}),
            "line 3: a key line without its closing ]");
}

}  // namespace
}  // namespace quindle
