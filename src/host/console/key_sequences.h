// The byte sequences a terminal sends for keys that have no single byte (function keys, cursor
// keys, Alt combinations), in the xterm, VT220 and Linux console forms, each with the BIOS scan
// code and character the PC keyboard gives for that key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

// What the PC keyboard gives for one key: scan code and character (0 for a key without one).
// Ctrl-Break puts nothing in the buffer: it is a signal of its own.
struct KeyStroke {
  uint8_t scan = 0;
  uint8_t ch = 0;
  bool ctrl_break = false;
};

enum class SeqMatch {
  none,      // no sequence starts with these bytes
  partial,   // more bytes may complete a longer sequence; key/length hold any shorter one found
  complete,  // key/length are the longest sequence the bytes start with
};

// Looks the start of bytes up in the table. When the answer is partial, length may still be
// non-zero: a shorter sequence (ESC O is Alt-O and the start of F1) to take if no more come.
SeqMatch key_sequence_lookup(std::string_view bytes, KeyStroke& key, size_t& length);

}  // namespace host
