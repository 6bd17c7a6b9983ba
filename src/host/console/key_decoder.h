// Turns what the sysop's terminal sends into PC keystrokes: single bytes, escape sequences (see
// key_sequences.h) and UTF-8 characters of the code page 437 upper half, decoded by the rules a
// ,utf8 wire decodes them by (utf8_codec.h). A sequence cut short waits kKeyTimeoutUs after its
// last byte before its bytes are taken as plain keys (lone Esc); a character cut short is dropped.
// Pure over bytes and the time passed in, so that it can be driven without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/console/key_sequences.h"
#include "text/utf8_codec.h"

namespace host {

constexpr int64_t kKeyTimeoutUs = 30'000;

struct KeyDecoder {
  std::string pending;     // the start of a sequence not yet decided
  text::Utf8Decoder utf8;  // a character of the upper half under way
  int64_t last_byte_us = 0;
};

// Bytes that arrived at now_us; the keys they decide are appended to out.
void key_decoder_feed(KeyDecoder& d, const uint8_t* data, size_t n, int64_t now_us,
                      std::vector<KeyStroke>& out);
// Decides pending bytes whose wait has run out by now_us.
void key_decoder_flush(KeyDecoder& d, int64_t now_us, std::vector<KeyStroke>& out);
// When pending bytes are to be decided by themselves; -1 when nothing is pending.
int64_t key_decoder_deadline(const KeyDecoder& d);

// What the PC keyboard gives for one byte of plain ASCII or a control character.
KeyStroke key_for_byte(uint8_t byte);

}  // namespace host
