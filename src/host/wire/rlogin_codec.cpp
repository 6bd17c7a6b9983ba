#include "host/wire/rlogin_codec.h"

#include "text/byte_rules.h"

namespace host {
namespace {

// hold: the byte may be part of the message, kept back; release: what was held is data after
// all, and so is this byte; release_held: what was held is data, and this FF starts a marker
// anew; size: one of the size's bytes, dropped.
enum class Act : uint8_t { emit, hold, release, release_held, begin_size, size };

using Rule = text::ByteRule<Act, RloginState>;

using S = RloginState;

// Each state's rules, the first whose range holds the byte applies.
constexpr Rule kData[] = {
    {kRloginMarker, kRloginMarker, Act::hold, S::marker},
    {0x00, 0xFF, Act::emit, S::data},
};
constexpr Rule kMarker[] = {
    {kRloginMarker, kRloginMarker, Act::hold, S::markers},
    {0x00, 0xFF, Act::release, S::data},
};
constexpr Rule kMarkers[] = {
    {kRloginWindow, kRloginWindow, Act::hold, S::window},
    // Three FF bytes: the first is data, the last two may still be the marker.
    {kRloginMarker, kRloginMarker, Act::emit, S::markers},
    {0x00, 0xFF, Act::release, S::data},
};
constexpr Rule kWindow[] = {
    {kRloginWindow, kRloginWindow, Act::begin_size, S::size},
    {kRloginMarker, kRloginMarker, Act::release_held, S::marker},
    {0x00, 0xFF, Act::release, S::data},
};
constexpr Rule kSize[] = {
    {0x00, 0xFF, Act::size, S::size},
};

// In the order of RloginState.
constexpr text::StateRules<Rule> kTable[] = {text::rules_of(kData), text::rules_of(kMarker),
                                             text::rules_of(kMarkers), text::rules_of(kWindow),
                                             text::rules_of(kSize)};

// What a state holds back: the message's first bytes so far.
void put_held(RloginState s, std::string& data) {
  static constexpr char kHeld[] = {static_cast<char>(kRloginMarker),
                                   static_cast<char>(kRloginMarker), kRloginWindow};
  const size_t n = s == S::marker ? 1 : s == S::markers ? 2 : s == S::window ? 3 : 0;
  data.append(kHeld, n);
}

}  // namespace

void rlogin_decode(RloginDecoder& d, const uint8_t* in, size_t n, std::string& data) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    const Rule& r = text::rule_for(kTable, static_cast<int>(d.state), b);
    RloginState next = r.next;
    switch (r.act) {
      case Act::emit:
        data.push_back(static_cast<char>(b));
        break;
      case Act::hold:
        break;
      case Act::release:
        put_held(d.state, data);
        data.push_back(static_cast<char>(b));
        break;
      case Act::release_held:
        put_held(d.state, data);
        break;
      case Act::begin_size:
        d.size_left = kRloginSizeBytes;
        break;
      case Act::size:
        if (--d.size_left == 0) next = S::data;
        break;
    }
    d.state = next;
  }
}

}  // namespace host
