#include "state/door_state.h"

DoorState door_state;
