#pragma once

#include <string>
#include <string_view>

// Single-byte texts as the tool prints them in its text output: UTF-8, with every control
// character in a visible escaped form, so that a '\0' inside a header or a name shows.
namespace quindle::cli {

// "\0", "\t", "\n", "\r", "\\", "\"" and "\xHH" for the other C0 and C1 controls and DEL; every
// other byte becomes the UTF-8 of its Windows-1252 character.
std::string VisibleText(std::string_view text);

// VisibleText between double quotes, so that empty texts and blanks at either end show too.
std::string QuotedText(std::string_view text);

// The number of characters a UTF-8 text shows, for lining up columns.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace quindle::cli
