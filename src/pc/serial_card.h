// The cards of the PC that serve serial lines (its UARTs, a FOSSIL driver, a multiport board), as
// the rest of the PC sees them: one list, each card behind one interface. A card joins the list
// when it is installed; power-on takes every card out, each back to its own power-on state.
#pragma once

namespace pc {

class SerialCard {
 public:
  virtual ~SerialCard() = default;
  // At safe points: takes in what its lines sent, sends what they take, follows their modem
  // lines. True when a line must be looked at again at the next safe point, news or not.
  virtual bool poll() = 0;
  // Received bytes wait in its buffers for the program to take.
  virtual bool input_waiting() const = 0;
  // Output its lines still take.
  virtual bool output_waiting() const = 0;
  // Back to its power-on state: nothing installed.
  virtual void reset() = 0;
};

// A card installed (again: it is in the list once).
void serial_card_plug(SerialCard& card);
// What the cards in the list answer together.
bool serial_cards_poll();
bool serial_cards_input_waiting();
bool serial_cards_output_waiting();
// Power-on: every card reset and out of the list.
void serial_cards_reset();

}  // namespace pc
