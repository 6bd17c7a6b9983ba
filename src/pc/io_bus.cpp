#include "pc/io_bus.h"

#include <vector>

#include "pc/wait.h"

namespace pc {
namespace {

struct PortRange {
  uint16_t first, last;
  void* device;
  PortIn in;
  PortOut out;
  bool alone;  // no other range shares a port with it
};

// Few devices, so a short list searched newest first beats a 64K table.
std::vector<PortRange> ranges;
// The range of the last access, when it is alone: a door talks to one device many times in a row.
const PortRange* last_owner = nullptr;

bool shares_ports(const PortRange& a, const PortRange& b) {
  return a.first <= b.last && b.first <= a.last;
}

const PortRange* owner(uint16_t port) {
  if (last_owner && port >= last_owner->first && port <= last_owner->last) return last_owner;
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (port < it->first || port > it->last) continue;
    if (it->alone) last_owner = &*it;
    return &*it;
  }
  return nullptr;
}

}  // namespace

void io_map(uint16_t first, uint16_t last, void* device, PortIn in, PortOut out) {
  PortRange added{first, last, device, in, out, true};
  for (PortRange& r : ranges) {
    if (!shares_ports(r, added)) continue;
    r.alone = false;
    added.alone = false;
  }
  ranges.push_back(added);
  last_owner = nullptr;
}

void io_unmap_all() {
  ranges.clear();
  last_owner = nullptr;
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
