#include "pc/serial_card.h"

#include <algorithm>
#include <vector>

namespace pc {
namespace {

std::vector<SerialCard*> cards;

}  // namespace

void serial_card_plug(SerialCard& card) {
  if (std::find(cards.begin(), cards.end(), &card) == cards.end()) cards.push_back(&card);
}

bool serial_cards_poll() {
  // Each one polls its ports; any one may have a line it must look at every time.
  bool every_time = false;
  for (SerialCard* card : cards) every_time |= card->poll();
  return every_time;
}

bool serial_cards_input_waiting() {
  return std::any_of(cards.begin(), cards.end(), [](SerialCard* c) { return c->input_waiting(); });
}

bool serial_cards_output_waiting() {
  return std::any_of(cards.begin(), cards.end(), [](SerialCard* c) { return c->output_waiting(); });
}

void serial_cards_reset() {
  for (SerialCard* card : cards) card->reset();
  cards.clear();
}

}  // namespace pc
