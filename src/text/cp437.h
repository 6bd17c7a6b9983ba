// The PC's character set (code page 437) as the sysop's UTF-8 terminal shows and sends it: every
// one of the 256 glyphs, the control range (☺☻♥…) and 7Fh (⌂) included.
#pragma once
#include <cstdint>
#include <string_view>

namespace text {

// The UTF-8 bytes of the glyph of a code page 437 character.
std::string_view cp437_utf8(uint8_t ch);
// The code point of the glyph of a code page 437 character.
char32_t cp437_code_point(uint8_t ch);
// The code page 437 character 80h-FFh that shows this code point; false when there is none.
bool cp437_from_code_point(char32_t cp, uint8_t& ch);

}  // namespace text
