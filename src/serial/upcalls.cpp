#include "serial/upcalls.h"

SerialUpcalls serial_upcalls;
