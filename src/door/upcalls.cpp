#include "door/upcalls.h"

DoorUpcalls door_upcalls;
