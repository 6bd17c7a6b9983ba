#include "host/uart_jumpers.h"

#include "setting/port_setting.h"

namespace host {
namespace {

constexpr UartJumper kStandard[4] = {{0x3F8, 4, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}};

}  // namespace

std::vector<UartJumper> uart_jumpers(const char* port_setting) {
  std::vector<UartJumper> uarts(std::begin(kStandard), std::end(kStandard));
  const PortSetting setting = port_setting_read(port_setting);
  if (setting.form != PortSettingForm::uart) return uarts;
  for (UartJumper& u : uarts) {
    if (u.base == setting.uart_base) {
      u.irq = setting.irq;
      return uarts;
    }
  }
  uarts[0].com = -1;
  uarts.push_back(UartJumper{setting.uart_base, setting.irq, 0});
  return uarts;
}

}  // namespace host
