// A modern terminal behind a ,utf8 wire made to clear its screen as a BBS caller's ANSI terminal
// and the PC's ANSI console do. Those put the cursor home on ESC [ 2 J; a modern terminal leaves it
// where it was, and the door's screens, which go on writing from there, would come out shifted. So
// every ESC [ 2 J the door sends is followed by ESC [ H. The sequence may arrive split across
// sends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

struct ClearHome {
  uint8_t matched = 0;  // how much of ESC [ 2 J the bytes so far end in
};

// The bytes appended to out, with ESC [ H after each clear screen.
void clear_home(ClearHome& c, const uint8_t* in, size_t n, std::string& out);
// The most bytes clear_home makes of one.
constexpr size_t kClearHomeMaxPerByte = 4;

}  // namespace host
