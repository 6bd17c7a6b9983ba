#include "pc/serial_line.h"

namespace pc {
CarrierOutlook line_carrier_outlook(SerialLine* line) {
  if (!line) return CarrierOutlook::steady_off;
  if (!line->inputs_change_with_events()) return CarrierOutlook::changing;
  return line->inputs().dcd ? CarrierOutlook::steady_on : CarrierOutlook::steady_off;
}

}  // namespace pc
