#include "host/wire/telnet_codec.h"

#include "text/byte_rules.h"

namespace host {
namespace {

enum class Act : uint8_t { emit, drop, emit_iac, verb, negotiate, brk };

using Rule = text::ByteRule<Act, TelnetState>;

using S = TelnetState;

// Each state's rules, the first whose range holds the byte applies.
constexpr Rule kData[] = {
    {0x0D, 0x0D, Act::emit, S::after_cr},
    {kTelnetIac, kTelnetIac, Act::drop, S::command},
    {0x00, 0xFF, Act::emit, S::data},
};
constexpr Rule kAfterCr[] = {
    {0x00, 0x00, Act::drop, S::data},     {0x0A, 0x0A, Act::drop, S::data},
    {0x0D, 0x0D, Act::emit, S::after_cr}, {kTelnetIac, kTelnetIac, Act::drop, S::command},
    {0x00, 0xFF, Act::emit, S::data},
};
constexpr Rule kCommand[] = {
    {kTelnetIac, kTelnetIac, Act::emit_iac, S::data},
    {kTelnetSb, kTelnetSb, Act::drop, S::sub},
    {kTelnetBreak, kTelnetBreak, Act::brk, S::data},
    {kTelnetWill, kTelnetDont, Act::verb, S::option},
    {0x00, 0xFF, Act::drop, S::data},  // NOP, GA, AYT and the like
};
constexpr Rule kOption[] = {
    {0x00, 0xFF, Act::negotiate, S::data},
};
constexpr Rule kSub[] = {
    {kTelnetIac, kTelnetIac, Act::drop, S::sub_iac},
    {0x00, 0xFF, Act::drop, S::sub},
};
constexpr Rule kSubIac[] = {
    {kTelnetSe, kTelnetSe, Act::drop, S::data},
    {0x00, 0xFF, Act::drop, S::sub},  // IAC IAC, or a stray command inside
};

// In the order of TelnetState.
constexpr text::StateRules<Rule> kTable[] = {text::rules_of(kData),    text::rules_of(kAfterCr),
                                             text::rules_of(kCommand), text::rules_of(kOption),
                                             text::rules_of(kSub),     text::rules_of(kSubIac)};

const Rule& rule_for(TelnetState s, uint8_t b) {
  return text::rule_for(kTable, static_cast<int>(s), b);
}

// The slot of an option the door takes part in, or -1.
int slot_of(uint8_t option) {
  switch (option) {
    case kTelnetBinary:
      return 0;
    case kTelnetEcho:
      return 1;
    case kTelnetSga:
      return 2;
    default:
      return -1;
  }
}

// The door does binary, echo and suppress go-ahead itself; of the caller it takes binary and
// suppress go-ahead.
bool door_does(int slot) {
  return slot >= 0;
}
bool door_takes(int slot) {
  return slot == 0 || slot == 2;
}

void say(std::string& replies, uint8_t verb, uint8_t option) {
  replies.push_back(static_cast<char>(kTelnetIac));
  replies.push_back(static_cast<char>(verb));
  replies.push_back(static_cast<char>(option));
}

// A request to turn on: answered only when it changes something, refused when not wanted.
void asked_on(TelnetOption* states, bool wanted, int slot, uint8_t option, uint8_t yes, uint8_t no,
              std::string& replies) {
  if (!wanted) {
    say(replies, no, option);
    return;
  }
  if (states[slot] == TelnetOption::off) say(replies, yes, option);
  states[slot] = TelnetOption::on;  // an answer to our own request needs none
}

// A request to turn off: acknowledged when the option was on.
void asked_off(TelnetOption* states, bool wanted, int slot, uint8_t option, uint8_t no,
               std::string& replies) {
  if (!wanted) return;  // never on
  if (states[slot] == TelnetOption::on) say(replies, no, option);
  states[slot] = TelnetOption::off;
}

void negotiate(TelnetDecoder& d, uint8_t option, std::string& replies) {
  int slot = slot_of(option);
  switch (d.verb) {
    case kTelnetDo:
      asked_on(d.us, door_does(slot), slot, option, kTelnetWill, kTelnetWont, replies);
      break;
    case kTelnetDont:
      asked_off(d.us, door_does(slot), slot, option, kTelnetWont, replies);
      break;
    case kTelnetWill:
      asked_on(d.him, door_takes(slot), slot, option, kTelnetDo, kTelnetDont, replies);
      break;
    case kTelnetWont:
      asked_off(d.him, door_takes(slot), slot, option, kTelnetDont, replies);
      break;
  }
}

}  // namespace

void telnet_start(TelnetDecoder& d, std::string& replies) {
  say(replies, kTelnetWill, kTelnetEcho);
  say(replies, kTelnetWill, kTelnetSga);
  say(replies, kTelnetWill, kTelnetBinary);
  say(replies, kTelnetDo, kTelnetBinary);
  d.us[slot_of(kTelnetEcho)] = TelnetOption::asked;
  d.us[slot_of(kTelnetSga)] = TelnetOption::asked;
  d.us[slot_of(kTelnetBinary)] = TelnetOption::asked;
  d.him[slot_of(kTelnetBinary)] = TelnetOption::asked;
}

void telnet_decode(TelnetDecoder& d, const uint8_t* in, size_t n, std::string& data,
                   std::string& replies) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    const Rule& r = rule_for(d.state, b);
    switch (r.act) {
      case Act::emit:
        data.push_back(static_cast<char>(b));
        break;
      case Act::emit_iac:
        data.push_back(static_cast<char>(kTelnetIac));
        break;
      case Act::verb:
        d.verb = b;
        break;
      case Act::negotiate:
        negotiate(d, b, replies);
        break;
      case Act::brk:
        ++d.breaks;
        break;
      case Act::drop:
        break;
    }
    d.state = r.next;
  }
}

void telnet_encode(const uint8_t* in, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char>(in[i]));
    if (in[i] == kTelnetIac) out.push_back(static_cast<char>(kTelnetIac));
  }
}

}  // namespace host
