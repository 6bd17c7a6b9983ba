// The serial software interrupt, int 14h, as the PC's drivers (FOSSIL, multiport) answer it and a
// program calls it: the function number in AH (a few calls are one whole AX), the port in DX, and
// the bits of the status bytes that come back. The line status in AH has the bit layout of the
// UART's line status register and the modem status in AL that of its modem status register
// (uart.h), with the extra bits named here.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint8_t kInt14 = 0x14;

// Functions both drivers answer.
constexpr uint8_t kInt14Send = 0x01;     // AL the byte
constexpr uint8_t kInt14Receive = 0x02;  // a byte into AL, waiting for one
constexpr uint8_t kInt14Status = 0x03;   // AH line status, AL modem status

// The FOSSIL's.
constexpr uint8_t kFossilActivate = 0x1C;
constexpr uint8_t kFossilActivateOld = 0x04;  // drivers that do not know 1Ch
constexpr uint8_t kFossilDeactivate = 0x1D;   // each activation's deactivation is one higher
constexpr uint8_t kFossilDeactivateOld = 0x05;
constexpr uint8_t kFossilDtr = 0x06;                // AL 1 raise, 0 lower
constexpr uint8_t kFossilDrain = 0x08;              // waits until all output has left
constexpr uint8_t kFossilPeek = 0x0C;               // AX the next byte, not taken
constexpr uint16_t kFossilSignature = 0x1954;       // what an activation answers in AX
constexpr uint16_t kFossilNothingWaiting = 0xFFFF;  // what a look-ahead answers with none
constexpr uint8_t kFossilModemAlwaysSet = 0x08;     // bit 3 of its modem status

// The multiport driver's.
constexpr uint16_t kMultiportIdentify = 0x06FF;  // ES:BX its name, which begins "DIGI"
constexpr uint8_t kMultiportSetUp = 0x20;        // called with AL 01h; it and the next give nothing
constexpr uint8_t kMultiportSetUpToo = 0x09;
constexpr uint16_t kMultiportModemStatus = 0x0500;  // AL the modem status alone
constexpr uint8_t kMultiportWaiting = 0x0A;         // AX the bytes waiting to be read
constexpr uint8_t kMultiportLowerDtr = 0x0B;
constexpr uint8_t kMultiportFree = 0x12;  // AX the output buffer's free space
constexpr uint8_t kMultiportRaiseDtr = 0x13;
constexpr char kMultiportName[] = "DIGI";
constexpr uint8_t kMultiportModemDtr = 0x01;  // bit 0 of its modem status: DTR as it drives it

// Line status bit 7 after a send: the byte was not taken (a time-out).
constexpr uint8_t kInt14TimedOut = 0x80;

}  // namespace pc
