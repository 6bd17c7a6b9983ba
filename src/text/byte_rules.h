// The table a byte-stream decoder runs on: for each state, rules of byte ranges, each with the
// action to take and the state to go to next. The first rule whose range holds the byte applies,
// and every state's last rule covers the whole range.
#pragma once
#include <cstddef>
#include <cstdint>

namespace text {

template <typename Act, typename State>
struct ByteRule {
  uint8_t lo, hi;
  Act act;
  State next;
};

template <typename Rule>
struct StateRules {
  const Rule* rules;
  size_t n;
};

template <typename Rule, size_t N>
constexpr StateRules<Rule> rules_of(const Rule (&r)[N]) {
  return {r, N};
}

// The rule for byte b in state (the index of the state's rules in the table).
template <typename Rule, size_t States>
const Rule& rule_for(const StateRules<Rule> (&table)[States], int state, uint8_t b) {
  const StateRules<Rule>& sr = table[state];
  for (size_t i = 0; i + 1 < sr.n; ++i) {
    if (b >= sr.rules[i].lo && b <= sr.rules[i].hi) return sr.rules[i];
  }
  return sr.rules[sr.n - 1];
}

}  // namespace text
