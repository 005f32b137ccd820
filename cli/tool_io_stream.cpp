#include "cli/tool_io_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quindle::cli {
namespace {

// The length of the UTF-8 sequence that lead begins; 1 for a byte that begins none, which a
// converter then shows as a character of its own.
std::size_t SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The smallest buffer that always holds more than one character's sequence.
constexpr std::size_t kMinimumCapacity = 8;

}  // namespace

std::size_t EndOfWholeCharacters(std::string_view held) {
  constexpr std::size_t kLongestSequence = 4;
  for (std::size_t back = 1; back <= std::min(held.size(), kLongestSequence); ++back) {
    const auto byte = static_cast<unsigned char>(held[held.size() - back]);
    if (IsContinuation(byte)) continue;
    return SequenceLength(byte) > back ? held.size() - back : held.size();
  }
  return held.size();
}

StandardStreamBuffer::StandardStreamBuffer(Writer writer, Pieces pieces, std::size_t capacity)
    : writer_(std::move(writer)), pieces_(pieces), buffer_(std::max(capacity, kMinimumCapacity)) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardStreamBuffer::~StandardStreamBuffer() { GiveOn(Held()); }

std::size_t StandardStreamBuffer::Held() const {
  return static_cast<std::size_t>(pptr() - pbase());
}

bool StandardStreamBuffer::GiveOn(std::size_t end) {
  const bool written = end == 0 || writer_(std::string_view(pbase(), end));
  const std::size_t rest = Held() - end;
  std::memmove(buffer_.data(), buffer_.data() + end, rest);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(rest));
  return written;
}

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type character) {
  const std::string_view held(pbase(), Held());
  std::size_t end = held.size();
  if (pieces_ == Pieces::WholeLines) {
    // A line longer than the buffer goes in pieces that end with a whole character.
    const std::size_t lastLineFeed = held.rfind('\n');
    end = lastLineFeed != std::string_view::npos ? lastLineFeed + 1 : EndOfWholeCharacters(held);
  }
  if (!GiveOn(end)) return traits_type::eof();
  if (!traits_type::eq_int_type(character, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
  }
  return traits_type::not_eof(character);
}

int StandardStreamBuffer::sync() {
  const std::string_view held(pbase(), Held());
  const std::size_t end = pieces_ == Pieces::WholeLines ? EndOfWholeCharacters(held) : held.size();
  return GiveOn(end) ? 0 : -1;
}

}  // namespace quindle::cli
