#include "host/console/key_decoder.h"

#include "text/utf8_codec.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Scan codes of the US keyboard for the printable ASCII characters 20h-7Eh.
constexpr uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// Length of a control sequence ESC [ parameters intermediates final; 0 when the bytes are not
// one, SIZE_MAX while it is still incomplete.
size_t csi_length(const std::string& s) {
  if (s.size() < 2 || s[1] != '[') return 0;
  size_t i = 2;
  while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x30 && static_cast<uint8_t>(s[i]) <= 0x3F) {
    ++i;
  }
  while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x20 && static_cast<uint8_t>(s[i]) <= 0x2F) {
    ++i;
  }
  if (i == s.size()) return SIZE_MAX;
  uint8_t final = static_cast<uint8_t>(s[i]);
  return final >= 0x40 && final <= 0x7E ? i + 1 : 0;
}

// Decides as many pending bytes as can be; with timed_out, a partial sequence is decided too.
void decode(KeyDecoder& d, bool timed_out, std::vector<KeyStroke>& out) {
  std::string& s = d.pending;
  while (!s.empty()) {
    uint8_t b = static_cast<uint8_t>(s[0]);
    if (b >= 0x80 || d.utf8.state != text::Utf8State::ground) {
      // The upper half goes through the wires' own UTF-8 decoding: a character of a code page
      // 437 glyph is that character, typed with Alt and the keypad on a PC (no scan code).
      std::string ch;
      text::utf8_decode(d.utf8, &b, 1, ch);
      if (b < 0x80) continue;  // it broke a character off, and is taken as itself now
      s.erase(0, 1);
      if (!ch.empty()) out.push_back(KeyStroke{0, static_cast<uint8_t>(ch[0]), false});
      continue;
    }
    if (b == kEsc) {
      KeyStroke key;
      size_t length = 0;
      SeqMatch m = key_sequence_lookup(s, key, length);
      if (m == SeqMatch::partial && !timed_out) return;
      if (length > 0) {
        out.push_back(key);
        s.erase(0, length);
        continue;
      }
      size_t csi = csi_length(s);
      if (csi == SIZE_MAX && !timed_out) return;
      if (csi != 0 && csi != SIZE_MAX) {
        s.erase(0, csi);  // a report or key this table does not know: not typed text
        continue;
      }
      out.push_back(key_for_byte(kEsc));
      s.erase(0, 1);
    } else {
      out.push_back(key_for_byte(b));
      s.erase(0, 1);
    }
  }
}

}  // namespace

KeyStroke key_for_byte(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return {0x03, 0, false};  // Ctrl-@
    case 0x03:
      return {0, 0, true};
    case 0x08:
    case 0x7F:
      return {0x0E, 0x08, false};
    case 0x09:
      return {0x0F, 0x09, false};
    case 0x0A:
      return {0x1C, 0x0A, false};  // Ctrl-Enter
    case 0x0D:
      return {0x1C, 0x0D, false};
    case 0x1B:
      return {0x01, 0x1B, false};
    case 0x1C:
      return {0x2B, 0x1C, false};
    case 0x1D:
      return {0x1B, 0x1D, false};
    case 0x1E:
      return {0x07, 0x1E, false};
    case 0x1F:
      return {0x0C, 0x1F, false};
    default:
      break;
  }
  if (byte < 0x20) return {kPrintableScan['a' - 0x20 + byte - 1], byte, false};  // Ctrl+letter
  if (byte < 0x7F) return {kPrintableScan[byte - 0x20], byte, false};
  return {0, byte, false};
}

void key_decoder_feed(KeyDecoder& d, const uint8_t* data, size_t n, int64_t now_us,
                      std::vector<KeyStroke>& out) {
  if (n == 0) return;
  key_decoder_flush(d, now_us, out);
  d.pending.append(reinterpret_cast<const char*>(data), n);
  d.last_byte_us = now_us;
  decode(d, false, out);
}

void key_decoder_flush(KeyDecoder& d, int64_t now_us, std::vector<KeyStroke>& out) {
  if (key_decoder_deadline(d) < 0 || now_us - d.last_byte_us < kKeyTimeoutUs) return;
  decode(d, true, out);
  d.utf8 = text::Utf8Decoder{};  // a character cut short is dropped
}

int64_t key_decoder_deadline(const KeyDecoder& d) {
  bool waiting = !d.pending.empty() || d.utf8.state != text::Utf8State::ground;
  return waiting ? d.last_byte_us + kKeyTimeoutUs : -1;
}

}  // namespace host
