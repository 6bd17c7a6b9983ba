#include "pc/io_bus.h"

#include <vector>

#include "pc/cpu.h"

namespace pc {
namespace {

struct PortRange {
  uint16_t first, last;
  void* device;
  PortIn in;
  PortOut out;
};

// Few devices, so a short list searched newest first beats a 64K table.
std::vector<PortRange> ranges;

const PortRange* owner(uint16_t port) {
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    if (port >= it->first && port <= it->last) return &*it;
  return nullptr;
}

}  // namespace

void io_map(uint16_t first, uint16_t last, void* device, PortIn in, PortOut out) {
  ranges.push_back({first, last, device, in, out});
}

void io_unmap_all() {
  ranges.clear();
}

uint8_t inb(uint16_t port) {
  safe_point();
  const PortRange* r = owner(port);
  return r && r->in ? r->in(r->device, port) : 0xFF;
}

void outb(uint16_t port, uint8_t value) {
  safe_point();
  const PortRange* r = owner(port);
  if (r && r->out) r->out(r->device, port, value);
}

}  // namespace pc
