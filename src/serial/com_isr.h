// The UART's interrupt routine: received bytes into the receive ring (XOFF, Ctrl-K and the RTS
// watermark on the way), queued output onto the line in bursts, CTS held and released.
#pragma once

#include "pc/regs.h"

// Installed at the port's vector by com_open. Runs with interrupts disabled throughout.
void com_isr(pc::Regs& regs);
// Turns the transmit interrupt on: the UART raises a pending holding-register-empty interrupt
// again when its enable bit is written anew.
void com_kick();
