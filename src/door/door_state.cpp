/*
 * Holds the state the whole run shares and turns its exit reason into the goodbye text.
 */
#include "door/door_state.h"

DoorState door_state;

const char* exit_message(uint8_t exit_reason) {
  switch (exit_reason) {
    case EXIT_CARRIER_LOST:
      return "\r\n\aCARRIER LOST!!";
    case EXIT_KEYBOARD_TIMEOUT:
      return "\r\n\aAutomatic disconnect, Keyboard Timeout!";
    case EXIT_SYSOP:
      return "\r\n\aSysop has requested your return to the board...";
    case EXIT_TIME_EXPIRED:
      return "\r\n\a Returning to system, time Expired!";
    // Any reason not listed above lands here, so the result is never null.
    default:
      return "Returning to system, Please wait...      \r\n";
  }
}
