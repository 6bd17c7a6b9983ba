#include "host/console/key_sequences.h"

#include <string>
#include <vector>

namespace host {
namespace {

struct Sequence {
  std::string bytes;
  uint8_t scan;
};

// Scan codes of one key without and with each modifier, as the BIOS reports them.
struct ModifiedKey {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ModifiedKey kF[12] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};
constexpr ModifiedKey kUp{0x48, 0x48, 0x8D, 0x98};
constexpr ModifiedKey kDown{0x50, 0x50, 0x91, 0xA0};
constexpr ModifiedKey kRight{0x4D, 0x4D, 0x74, 0x9D};
constexpr ModifiedKey kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr ModifiedKey kHome{0x47, 0x47, 0x77, 0x97};
constexpr ModifiedKey kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr ModifiedKey kIns{0x52, 0x52, 0x92, 0xA2};
constexpr ModifiedKey kDel{0x53, 0x53, 0x93, 0xA3};
constexpr ModifiedKey kPgUp{0x49, 0x49, 0x84, 0x99};
constexpr ModifiedKey kPgDn{0x51, 0x51, 0x76, 0xA1};

// The xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4). Alt wins over Ctrl over Shift,
// as a PC keyboard reports one of them.
uint8_t with_modifier(const ModifiedKey& k, int m) {
  int bits = m - 1;
  if (bits & 2) return k.alt;
  if (bits & 4) return k.ctrl;
  if (bits & 1) return k.shift;
  return k.plain;
}

// Keys the terminal sends as ESC [ final (or ESC O final), xterm modified as ESC [ 1 ; m final.
struct FinalKey {
  char final;
  const ModifiedKey* key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', &kUp},  {'B', &kDown}, {'C', &kRight}, {'D', &kLeft}, {'H', &kHome},
    {'F', &kEnd}, {'P', &kF[0]}, {'Q', &kF[1]},  {'R', &kF[2]}, {'S', &kF[3]},
};

// Keys the terminal sends as ESC [ number ~, modified as ESC [ number ; m ~.
struct TildeKey {
  int number;
  const ModifiedKey* key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, &kHome},  {2, &kIns},   {3, &kDel},   {4, &kEnd},    {5, &kPgUp},
    {6, &kPgDn},  {7, &kHome},  {8, &kEnd},   {11, &kF[0]},  {12, &kF[1]},
    {13, &kF[2]}, {14, &kF[3]}, {15, &kF[4]}, {17, &kF[5]},  {18, &kF[6]},
    {19, &kF[7]}, {20, &kF[8]}, {21, &kF[9]}, {23, &kF[10]}, {24, &kF[11]},
};

constexpr char kLetterRows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr uint8_t kLetterRowScan[3] = {0x10, 0x1E, 0x2C};

std::vector<Sequence> build_table() {
  std::vector<Sequence> t;
  const std::string esc = "\x1b";
  for (const FinalKey& k : kFinalKeys) {
    t.push_back({esc + "[" + k.final, k.key->plain});
    t.push_back({esc + "O" + k.final, k.key->plain});
    for (int m = 2; m <= 8; ++m) {
      t.push_back({esc + "[1;" + std::to_string(m) + k.final, with_modifier(*k.key, m)});
    }
  }
  for (const TildeKey& k : kTildeKeys) {
    std::string n = std::to_string(k.number);
    t.push_back({esc + "[" + n + "~", k.key->plain});
    for (int m = 2; m <= 8; ++m) {
      t.push_back({esc + "[" + n + ";" + std::to_string(m) + "~", with_modifier(*k.key, m)});
    }
  }
  // Linux console F1-F5.
  for (int i = 0; i < 5; ++i) t.push_back({esc + "[[" + static_cast<char>('A' + i), kF[i].plain});
  t.push_back({esc + "[Z", 0x0F});  // Shift-Tab
  // Alt+letter and Alt+digit: the terminal sends ESC before the key.
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kLetterRows[r][i]; ++i) {
      char c = kLetterRows[r][i];
      uint8_t scan = static_cast<uint8_t>(kLetterRowScan[r] + i);
      t.push_back({esc + c, scan});
      t.push_back({esc + static_cast<char>(c - 'a' + 'A'), scan});
    }
  }
  const char* digits = "1234567890-=";
  for (int i = 0; digits[i]; ++i) {
    t.push_back({esc + digits[i], static_cast<uint8_t>(0x78 + i)});
  }
  return t;
}

const std::vector<Sequence>& table() {
  static const std::vector<Sequence> t = build_table();
  return t;
}

}  // namespace

SeqMatch key_sequence_lookup(std::string_view bytes, KeyStroke& key, size_t& length) {
  bool longer_possible = false;
  length = 0;
  for (const Sequence& s : table()) {
    if (s.bytes.size() > bytes.size()) {
      if (s.bytes.compare(0, bytes.size(), bytes) == 0) longer_possible = true;
    } else if (bytes.compare(0, s.bytes.size(), s.bytes) == 0 && s.bytes.size() > length) {
      length = s.bytes.size();
      key = KeyStroke{s.scan, 0, false};
    }
  }
  if (longer_possible) return SeqMatch::partial;
  return length ? SeqMatch::complete : SeqMatch::none;
}

}  // namespace host
