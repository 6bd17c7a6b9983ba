#include "host/wire_set.h"

#include "host/wire/wire_make.h"

namespace host {

void wire_set_build(const MachineConfig& cfg, WireSet& set) {
  auto wire_for = [&](const std::string& label, const std::optional<WireName>& name) -> Wire* {
    if (!name) return nullptr;
    for (const auto& w : set.wires) {
      if (w->name().text == name->text) return w.get();
    }
    set.wires.push_back(wire_make(label, *name));
    return set.wires.back().get();
  };
  for (int i = 0; i < kComPorts; ++i) {
    set.com[i] = wire_for("ZIDIVOZO_COM" + std::to_string(i + 1), cfg.com[i]);
  }
  for (int i = 0; i < pc::kDriverPorts; ++i) {
    set.fossil[i] = wire_for("ZIDIVOZO_FOSSIL" + std::to_string(i), cfg.fossil[i]);
    set.digi[i] = wire_for("ZIDIVOZO_DIGI" + std::to_string(i), cfg.digi[i]);
    set.any_fossil = set.any_fossil || set.fossil[i] != nullptr;
    set.any_digi = set.any_digi || set.digi[i] != nullptr;
  }
}

void wire_set_close(WireSet& set) {
  for (const auto& w : set.wires) w->close();
}

}  // namespace host
