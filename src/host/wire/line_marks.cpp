#include "host/wire/line_marks.h"

#include "text/byte_rules.h"

namespace host {
namespace {

enum class Act : uint8_t { emit, drop, emit_ff_and_byte, brk };

using Rule = text::ByteRule<Act, LineMarkState>;
using S = LineMarkState;

constexpr uint8_t kMark = 0xFF;

constexpr Rule kData[] = {
    {kMark, kMark, Act::drop, S::after_ff},
    {0x00, 0xFF, Act::emit, S::data},
};
constexpr Rule kAfterFf[] = {
    {kMark, kMark, Act::emit, S::data},  // a doubled FF is one
    {0x00, 0x00, Act::drop, S::after_ff_00},
    {0x00, 0xFF, Act::emit_ff_and_byte, S::data},  // no mark after all: both are data
};
constexpr Rule kAfterFf00[] = {
    {0x00, 0x00, Act::brk, S::data},
    {0x00, 0xFF, Act::emit, S::data},  // a byte with an error is taken as it came
};

// In the order of LineMarkState.
constexpr text::StateRules<Rule> kTable[] = {text::rules_of(kData), text::rules_of(kAfterFf),
                                             text::rules_of(kAfterFf00)};

}  // namespace

void line_marks_take(LineMarks& m, const uint8_t* in, size_t n, std::string& data,
                     unsigned& breaks) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    const Rule& r = text::rule_for(kTable, static_cast<int>(m.state), b);
    switch (r.act) {
      case Act::emit:
        data.push_back(static_cast<char>(b));
        break;
      case Act::emit_ff_and_byte:
        data.push_back(static_cast<char>(kMark));
        data.push_back(static_cast<char>(b));
        break;
      case Act::brk:
        ++breaks;
        break;
      case Act::drop:
        break;
    }
    m.state = r.next;
  }
}

}  // namespace host
