#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string_view>
#include <vector>

// The tool's text on its way to a standard stream: held in a buffer and given on in few, large
// pieces, never one character at a time. A console is given whole lines, and never a piece that
// ends inside a character's UTF-8 sequence, so that each piece can be converted on its own.
namespace quindle::cli {

class StandardStreamBuffer final : public std::streambuf {
 public:
  // Writes a piece of the text; false where it could not, which fails the stream.
  using Writer = std::function<bool(std::string_view piece)>;

  enum class Pieces {
    Any,         // a file or a pipe: the bytes as they come
    WholeLines,  // a console
  };

  static constexpr std::size_t kDefaultCapacity = std::size_t{16} * 1024;

  StandardStreamBuffer(Writer writer, Pieces pieces, std::size_t capacity = kDefaultCapacity);
  ~StandardStreamBuffer() override;  // gives on what is left
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type character) override;
  // A flush: gives on all that is held, up to the end of its last whole character.
  int sync() override;

 private:
  // Gives on the held text up to end, and keeps the rest at the buffer's start.
  bool GiveOn(std::size_t end);
  std::size_t Held() const;

  Writer writer_;
  Pieces pieces_;
  std::vector<char> buffer_;
};

// Where a piece of UTF-8 may end without cutting a character: held.size(), or the start of a
// sequence that held cuts short.
std::size_t EndOfWholeCharacters(std::string_view held);

}  // namespace quindle::cli
