#include "host/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::KeyDecoder;
using host::KeyStroke;

constexpr int64_t kMs = 1000;

struct Key {
  uint8_t scan, ch;
  bool brk = false;
  bool operator==(const Key&) const = default;
};

std::vector<Key> keys_of(const std::vector<KeyStroke>& ks) {
  std::vector<Key> out;
  for (const KeyStroke& k : ks) out.push_back({k.scan, k.ch, k.ctrl_break});
  return out;
}

// All bytes in one read, then the wait for a cut-short sequence run out.
std::vector<Key> decode_whole(const std::string& bytes) {
  KeyDecoder d;
  std::vector<KeyStroke> out;
  host::key_decoder_feed(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
  host::key_decoder_flush(d, host::kKeyTimeoutUs, out);
  return keys_of(out);
}

// One byte a read, 1 ms apart, as a slow line delivers them.
std::vector<Key> decode_bytewise(const std::string& bytes) {
  KeyDecoder d;
  std::vector<KeyStroke> out;
  int64_t t = 0;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    host::key_decoder_feed(d, &b, 1, t, out);
    t += kMs;
  }
  host::key_decoder_flush(d, t + host::kKeyTimeoutUs, out);
  return keys_of(out);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

const std::vector<Case> kCases = {
    // Function keys in xterm, VT220 and Linux console forms.
    {"F1 xterm", "\x1bOP", {{0x3B, 0}}},
    {"F4 xterm", "\x1bOS", {{0x3E, 0}}},
    {"F1 vt220", "\x1b[11~", {{0x3B, 0}}},
    {"F1 linux", "\x1b[[A", {{0x3B, 0}}},
    {"F5 linux", "\x1b[[E", {{0x3F, 0}}},
    {"F5", "\x1b[15~", {{0x3F, 0}}},
    {"F6", "\x1b[17~", {{0x40, 0}}},
    {"F8", "\x1b[19~", {{0x42, 0}}},
    {"F9", "\x1b[20~", {{0x43, 0}}},
    {"F10", "\x1b[21~", {{0x44, 0}}},
    {"F11", "\x1b[23~", {{0x85, 0}}},
    {"F12", "\x1b[24~", {{0x86, 0}}},
    {"Shift-F1", "\x1b[1;2P", {{0x54, 0}}},
    {"Ctrl-F5", "\x1b[15;5~", {{0x62, 0}}},
    {"Alt-F12", "\x1b[24;3~", {{0x8C, 0}}},
    // Cursor and editing keys.
    {"Up", "\x1b[A", {{0x48, 0}}},
    {"Down app", "\x1bOB", {{0x50, 0}}},
    {"Right", "\x1b[C", {{0x4D, 0}}},
    {"Left", "\x1b[D", {{0x4B, 0}}},
    {"Ctrl-Left", "\x1b[1;5D", {{0x73, 0}}},
    {"Home", "\x1b[H", {{0x47, 0}}},
    {"Home vt220", "\x1b[1~", {{0x47, 0}}},
    {"End", "\x1b[F", {{0x4F, 0}}},
    {"End vt220", "\x1b[4~", {{0x4F, 0}}},
    {"PgUp", "\x1b[5~", {{0x49, 0}}},
    {"PgDn", "\x1b[6~", {{0x51, 0}}},
    {"Ins", "\x1b[2~", {{0x52, 0}}},
    {"Del", "\x1b[3~", {{0x53, 0}}},
    {"Shift-Tab", "\x1b[Z", {{0x0F, 0}}},
    // Alt combinations.
    {"Alt-H", "\x1bh", {{0x23, 0}}},
    {"Alt-N upper", "\x1bN", {{0x31, 0}}},
    {"Alt-X", "\x1bx", {{0x2D, 0}}},
    {"Alt-1",
     "\x1b"
     "1",
     {{0x78, 0}}},
    // Single bytes.
    {"Enter", "\r", {{0x1C, 13}}},
    {"Backspace DEL", "\x7f", {{0x0E, 8}}},
    {"Backspace BS", "\x08", {{0x0E, 8}}},
    {"Tab", "\t", {{0x0F, 9}}},
    {"printable",
     "aZ5! ~",
     {{0x1E, 'a'}, {0x2C, 'Z'}, {0x06, '5'}, {0x02, '!'}, {0x39, ' '}, {0x29, '~'}}},
    {"Ctrl-A", "\x01", {{0x1E, 1}}},
    {"Ctrl-C is Ctrl-Break", "\x03", {{0, 0, true}}},
    // UTF-8 characters of the upper half of code page 437; others have no key.
    {"e acute", "\xc3\xa9", {{0, 0x82}}},
    {"light shade", "\xe2\x96\x91", {{0, 0xB0}}},
    {"euro sign has no glyph", "\xe2\x82\xac", {}},
    {"stray continuation byte", "\x80q", {{0x10, 'q'}}},
    {"broken character", "\xc3q", {{0x10, 'q'}}},
    {"broken character before a key's sequence", "\xc3\x1b[A", {{0x48, 0}}},
    // What a wire's UTF-8 decoding drops, the keyboard drops too.
    {"overlong e acute", "\xe0\x83\xa9", {}},
    {"surrogate", "\xed\xa0\x80q", {{0x10, 'q'}}},
    {"above 10FFFFh", "\xf4\x90\x80\x80", {}},
    // An escape sequence of no key is not typed text.
    {"unknown CSI dropped", "\x1b[200~x", {{0x2D, 'x'}}},
    // Cut short: decided as plain keys after the wait.
    {"lone Esc", "\x1b", {{0x01, 27}}},
    {"ESC O alone is Alt-O", "\x1bO", {{0x18, 0}}},
    {"ESC [ alone", "\x1b[", {{0x01, 27}, {0x1A, '['}}},
    {"Esc Esc", "\x1b\x1b", {{0x01, 27}, {0x01, 27}}},
    {"Esc then key of no Alt form", "\x1b,", {{0x01, 27}, {0x33, ','}}},
    {"keys around a sequence", "a\x1b[Ab", {{0x1E, 'a'}, {0x48, 0}, {0x30, 'b'}}},
};

TEST(KeyDecoder, DecodesEveryKeyFamilyWholeAndOneBytePerRead) {
  for (const Case& c : kCases) {
    EXPECT_EQ(decode_whole(c.bytes), c.keys) << c.name;
    EXPECT_EQ(decode_bytewise(c.bytes), c.keys) << c.name << " (byte by byte)";
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutOnTheGivenClock) {
  KeyDecoder d;
  std::vector<KeyStroke> out;
  const uint8_t esc = 0x1B;
  host::key_decoder_feed(d, &esc, 1, 100 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(host::key_decoder_deadline(d), 100 * kMs + host::kKeyTimeoutUs);
  host::key_decoder_flush(d, 100 * kMs + host::kKeyTimeoutUs - 1, out);
  EXPECT_TRUE(out.empty());
  host::key_decoder_flush(d, 100 * kMs + host::kKeyTimeoutUs, out);
  EXPECT_EQ(keys_of(out), (std::vector<Key>{{0x01, 27}}));
  EXPECT_EQ(host::key_decoder_deadline(d), -1);
}

TEST(KeyDecoder, ByteAfterTheTimeoutIsNotPartOfTheSequence) {
  KeyDecoder d;
  std::vector<KeyStroke> out;
  const uint8_t esc = 0x1B, h = 'h';
  host::key_decoder_feed(d, &esc, 1, 0, out);
  host::key_decoder_feed(d, &h, 1, 50 * kMs, out);  // nobody flushed in between
  EXPECT_EQ(keys_of(out), (std::vector<Key>{{0x01, 27}, {0x23, 'h'}}));
}

TEST(KeyDecoder, TimeoutCountsFromTheLastByte) {
  KeyDecoder d;
  std::vector<KeyStroke> out;
  const std::string f5 = "\x1b[15~";
  for (size_t i = 0; i < f5.size(); ++i) {
    // Each byte arrives 20 ms after the one before: slower than the timeout overall.
    host::key_decoder_flush(d, static_cast<int64_t>(i) * 20 * kMs, out);
    host::key_decoder_feed(d, reinterpret_cast<const uint8_t*>(&f5[i]), 1,
                           static_cast<int64_t>(i) * 20 * kMs, out);
  }
  EXPECT_EQ(keys_of(out), (std::vector<Key>{{0x3F, 0}}));
}

TEST(KeyDecoder, PasteKeepsEveryKeyInOrder) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
  std::vector<Key> keys = decode_whole(text);
  ASSERT_EQ(keys.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(keys[i].ch, static_cast<uint8_t>(text[i]));
}

TEST(KeyDecoder, PrintableAsciiHasTheUsKeyboardScanCodes) {
  struct {
    char ch;
    uint8_t scan;
  } cases[] = {{'q', 0x10}, {'p', 0x19},  {'a', 0x1E}, {'l', 0x26},  {'z', 0x2C}, {'m', 0x32},
               {'1', 0x02}, {'0', 0x0B},  {'-', 0x0C}, {'=', 0x0D},  {'[', 0x1A}, {']', 0x1B},
               {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {',', 0x33}, {'.', 0x34},
               {'/', 0x35}, {'?', 0x35},  {'@', 0x03}, {'^', 0x07},  {'_', 0x0C}, {'}', 0x1B}};
  for (auto c : cases) {
    host::KeyStroke k = host::key_for_byte(static_cast<uint8_t>(c.ch));
    EXPECT_EQ(k.scan, c.scan) << c.ch;
    EXPECT_EQ(k.ch, static_cast<uint8_t>(c.ch)) << c.ch;
  }
}

}  // namespace
