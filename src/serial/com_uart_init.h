// The direct UART put into the state com_isr expects: by the port's set-up, by DTR raised again,
// and after the sysop's DOS shell, which may have used the port.
#pragma once

// Interrupts off, anything pending read away, the FIFO tried, receive, line and modem interrupts
// on, DTR, RTS and OUT2 on.
void com_reinit_uart();
// Turns a 16550A's FIFO on; a working one sends bursts of 15 bytes, any other UART 1.
void com_detect_fifo();
