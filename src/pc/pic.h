// The two 8259 interrupt controllers of an AT: master at 20h/21h (vectors 08h-0Fh), slave at
// A0h/A1h (vectors 70h-77h) cascaded on master line 2. Fully nested: a line in service blocks
// itself and every line of lower priority until its end of interrupt.
#pragma once
#include <cstdint>

namespace pc {

// The controllers' ports: command (OCW2, OCW3; ICW1) and mask (OCW1).
constexpr uint16_t kPicMasterCommand = 0x20;
constexpr uint16_t kPicMasterMask = 0x21;
constexpr uint16_t kPicSlaveCommand = 0xA0;
constexpr uint16_t kPicSlaveMask = 0xA1;

// Commands written to a command port.
constexpr uint8_t kPicEndOfInterrupt = 0x20;  // OCW2: the line in service of highest priority
constexpr uint8_t kPicSpecific = 0x40;        // OCW2: with the line 0-7 in the low bits
constexpr uint8_t kPicSpecificEoi = kPicEndOfInterrupt | kPicSpecific;  // plus the line 0-7
constexpr uint8_t kPicLevelMask = 0x07;
constexpr uint8_t kPicOcw3 = 0x08;          // with kPicReadRegister: what the command port reads
constexpr uint8_t kPicReadRegister = 0x02;  // ... and then kPicReadInService, or the requests
constexpr uint8_t kPicReadInService = 0x01;
constexpr uint8_t kPicIcw1 = 0x10;  // initialisation: the BIOS has done it already

// The slave sits on master line 2; master lines take vectors 08h-0Fh, slave lines 70h-77h.
constexpr int kPicCascadeLine = 2;
constexpr uint8_t kPicCascadeBit = 1u << kPicCascadeLine;
constexpr uint8_t kFirstMasterVector = 0x08;
constexpr uint8_t kFirstSlaveVector = 0x70;

// A device's interrupt output went active (an edge on line 0-15).
void pic_raise(int line);
// A device withdrew its request before it was acknowledged.
void pic_withdraw(int line);

// The vector of the highest-priority request that masks and in-service lines let through, now
// marked in service (the CPU's acknowledge cycle); -1 when there is none.
int pic_acknowledge();
bool pic_has_deliverable();

uint8_t pic_in_service(int controller);  // 0 master, 1 slave
// An interrupt routine is running: a line is in service until its end of interrupt.
bool in_interrupt_routine();
uint8_t pic_requests(int controller);
uint8_t pic_mask(int controller);

void pic_reset();

}  // namespace pc
