#include "state/door_state.h"

DoorState door_state;

void door_state_reset() {
  door_state = DoorState{};
}
