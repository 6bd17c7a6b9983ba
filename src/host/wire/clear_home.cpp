#include "host/wire/clear_home.h"

namespace host {
namespace {

constexpr char kClear[] = "\x1b[2J";
constexpr uint8_t kClearLength = sizeof kClear - 1;

}  // namespace

void clear_home(ClearHome& c, const uint8_t* in, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    char b = static_cast<char>(in[i]);
    out += b;
    if (b == kClear[c.matched]) {
      if (++c.matched == kClearLength) {
        out += "\x1b[H";
        c.matched = 0;
      }
    } else {
      c.matched = b == kClear[0] ? 1 : 0;
    }
  }
}

}  // namespace host
