// The I/O bus: in/out on a port, dispatched to the device that owns the port's range.
#pragma once
#include <cstdint>

namespace pc {

// Each handler is given the device record it was registered with, so that several devices of one
// kind (four UARTs) share their handlers and are told apart by their records alone.
using PortIn = uint8_t (*)(void* device, uint16_t port);
using PortOut = void (*)(void* device, uint16_t port, uint8_t value);

// A device claims ports first..last. A later claim of the same ports replaces the earlier one.
void io_map(uint16_t first, uint16_t last, void* device, PortIn in, PortOut out);
void io_unmap_all();

// Port access is a PC entry point: each is a safe point first. Unowned ports read FFh.
uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);

}  // namespace pc
