// Code page 437 on a wire as UTF-8. Out, 00h-7Fh go unchanged (escape sequences and control
// bytes pass) and 80h-FFh as the UTF-8 of their glyph. In, ASCII passes and a character of the
// upper half's glyphs becomes its code page 437 byte; any other character (one without a glyph
// there, or one of the control range's glyphs, which would turn into a control byte) is dropped,
// as is a malformed sequence: a '?' in its place would be a keystroke of the game.
//
// The decoder is a small table of states, so a character may arrive split across reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace text {

enum class Utf8State : uint8_t {
  ground,
  tail1,
  tail2,
  tail3,
  after_e0,
  after_ed,
  after_f0,
  after_f4
};

struct Utf8Decoder {
  Utf8State state = Utf8State::ground;
  char32_t code_point = 0;  // the bits of the character so far
};

// The caller's UTF-8 as code page 437, appended to out.
void utf8_decode(Utf8Decoder& d, const uint8_t* in, size_t n, std::string& out);
// The door's code page 437 as UTF-8, appended to out.
void utf8_encode(const uint8_t* in, size_t n, std::string& out);
// The length of the well-formed UTF-8 character at the start of in, with its code point in cp;
// 0 when the bytes there are none (malformed, overlong, a surrogate, cut short).
size_t utf8_char_length(const uint8_t* in, size_t n, char32_t& cp);
// The most bytes utf8_encode makes of one.
constexpr size_t kUtf8MaxPerByte = 3;

}  // namespace text
