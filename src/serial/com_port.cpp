/*
 * Holds the one ComPort that main program and interrupt routines share.
 */
#include "serial/com_port.h"

ComPort com_port;
