#include "pc/serial_line.h"

namespace pc {
namespace {

uint64_t moves = 0;

}  // namespace

void serial_moved() {
  ++moves;
}

uint64_t serial_moves() {
  return moves;
}

CarrierOutlook line_carrier_outlook(SerialLine* line) {
  if (!line) return CarrierOutlook::steady_off;
  if (!line->inputs_change_with_events()) return CarrierOutlook::changing;
  return line->inputs().dcd ? CarrierOutlook::steady_on : CarrierOutlook::steady_off;
}

}  // namespace pc
