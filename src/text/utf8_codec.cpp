#include "text/utf8_codec.h"

#include "text/byte_rules.h"

#include "text/cp437.h"

namespace text {
namespace {

enum class Act : uint8_t { ascii, drop, start, more, last, again };

using Rule = ByteRule<Act, Utf8State>;

using S = Utf8State;

// Each state's rules, the first whose range holds the byte applies. The ranges after E0, ED, F0
// and F4 keep out overlong forms, surrogates and code points above 10FFFFh.
constexpr Rule kGround[] = {
    {0x00, 0x7F, Act::ascii, S::ground},   {0xC2, 0xDF, Act::start, S::tail1},
    {0xE0, 0xE0, Act::start, S::after_e0}, {0xE1, 0xEC, Act::start, S::tail2},
    {0xED, 0xED, Act::start, S::after_ed}, {0xEE, 0xEF, Act::start, S::tail2},
    {0xF0, 0xF0, Act::start, S::after_f0}, {0xF1, 0xF3, Act::start, S::tail3},
    {0xF4, 0xF4, Act::start, S::after_f4}, {0x00, 0xFF, Act::drop, S::ground},
};
// A byte that cannot go on the character ends it unfinished and is taken again from ground.
constexpr Rule kTail1[] = {{0x80, 0xBF, Act::last, S::ground}, {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kTail2[] = {{0x80, 0xBF, Act::more, S::tail1}, {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kTail3[] = {{0x80, 0xBF, Act::more, S::tail2}, {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kAfterE0[] = {{0xA0, 0xBF, Act::more, S::tail1},
                             {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kAfterEd[] = {{0x80, 0x9F, Act::more, S::tail1},
                             {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kAfterF0[] = {{0x90, 0xBF, Act::more, S::tail2},
                             {0x00, 0xFF, Act::again, S::ground}};
constexpr Rule kAfterF4[] = {{0x80, 0x8F, Act::more, S::tail2},
                             {0x00, 0xFF, Act::again, S::ground}};

// In the order of Utf8State.
constexpr StateRules<Rule> kTable[] = {rules_of(kGround),  rules_of(kTail1),   rules_of(kTail2),
                                       rules_of(kTail3),   rules_of(kAfterE0), rules_of(kAfterEd),
                                       rules_of(kAfterF0), rules_of(kAfterF4)};

const Rule& rule_for(Utf8State s, uint8_t b) {
  return text::rule_for(kTable, static_cast<int>(s), b);
}

void step(Utf8Decoder& d, uint8_t b, std::string& out) {
  const Rule& r = rule_for(d.state, b);
  d.state = r.next;
  switch (r.act) {
    case Act::ascii:
      out.push_back(static_cast<char>(b));
      break;
    case Act::start:
      d.code_point = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
      break;
    case Act::more:
      d.code_point = (d.code_point << 6) | (b & 0x3F);
      break;
    case Act::last: {
      d.code_point = (d.code_point << 6) | (b & 0x3F);
      uint8_t ch;
      if (cp437_from_code_point(d.code_point, ch)) out.push_back(static_cast<char>(ch));
      break;
    }
    case Act::again:
      step(d, b, out);  // from ground, which never answers again
      break;
    case Act::drop:
      break;
  }
}

}  // namespace

void utf8_decode(Utf8Decoder& d, const uint8_t* in, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) step(d, in[i], out);
}

size_t utf8_char_length(const uint8_t* in, size_t n, char32_t& cp) {
  Utf8State state = Utf8State::ground;
  for (size_t i = 0; i < n; ++i) {
    const Rule& r = rule_for(state, in[i]);
    switch (r.act) {
      case Act::ascii:
        cp = in[i];
        return 1;
      case Act::start:
        cp = in[i] & (in[i] < 0xE0 ? 0x1F : in[i] < 0xF0 ? 0x0F : 0x07);
        break;
      case Act::more:
        cp = (cp << 6) | (in[i] & 0x3F);
        break;
      case Act::last:
        cp = (cp << 6) | (in[i] & 0x3F);
        return i + 1;
      case Act::again:
      case Act::drop:
        return 0;
    }
    state = r.next;
  }
  return 0;
}

void utf8_encode(const uint8_t* in, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    if (in[i] < 0x80) {
      out.push_back(static_cast<char>(in[i]));
    } else {
      out.append(cp437_utf8(in[i]));
    }
  }
}

}  // namespace text
