// The modem rather than the caller's data: DTR, the carrier, waiting for output to leave, the
// command that takes the modem off hook after a lost carrier, and the close that hands the line
// back to the BBS.
#pragma once
#include <cstdint>

void com_raise_dtr();
void com_lower_dtr();
// Non-zero while the modem reports a carrier (direct UART).
uint8_t com_carrier_present();
// Waits, keys polled, until the transmit queue and the UART's holding register are empty: 0
// drained (or stopped by DoorState.must_end or a lost carrier), 1 gave up after 5 cycles of
// drain_steps x 55 ms without progress, or once the line has taken nothing for a stall's time.
// The result is also left in tx_blocked.
uint16_t com_wait_tx_drained();
// The transmit queue emptied and an XOFF hold dropped, with interrupts disabled: output the
// caller will never take goes, so that what is sent next is not stuck behind it.
void com_discard_output();
// At the end of a run, before the goodbye: waits while the queued output leaves the line, or an
// XOFF holds it. Once the line has taken nothing for a stall's time (an XOFF never lifted, a
// window that stays full, CTS held low) the output is discarded and the hold dropped, and true. Every later wait of the end (the drain of the
// close) gives up at once on a line still stalled. Direct UART only: a driver bounds its own.
bool com_let_stalled_output_go();
// Queued output is discarded and the text goes straight to the line, the carrier unwatched.
void com_send_modem_string(const char* text);
// DTR down for 2 seconds, up, 1 second, then "ATH1\r" (only while the port is open).
void com_hang_up();
// Drains the output, restores the UART, the interrupt controllers and every vector.
void com_close();
