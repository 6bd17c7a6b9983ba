#include "host/report/log_text.h"

#include <cstdint>
#include <cstdio>

#include "text/utf8_codec.h"

namespace host {

namespace {

void escaped(unsigned value, std::string& out) {
  char text[8];
  std::snprintf(text, sizeof text, "<%02X>", value);
  out += text;
}

}  // namespace

std::string log_text(std::string_view raw) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data());
  for (size_t i = 0; i < raw.size();) {
    char32_t cp = 0;
    const size_t length = text::utf8_char_length(bytes + i, raw.size() - i, cp);
    if (length == 0) {
      escaped(bytes[i++], out);
    } else if ((cp < 0x20 && cp != '\n' && cp != '\r') || (cp >= 0x7F && cp <= 0x9F)) {
      escaped(static_cast<unsigned>(cp), out);
      i += length;
    } else {
      out.append(raw.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string log_name(std::string_view name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  char32_t cp = 0;
  for (size_t i = 0, length; i < name.size(); i += length) {
    length = text::utf8_char_length(bytes + i, name.size() - i, cp);
    if (length == 0) {
      std::string shown;
      text::utf8_encode(bytes, name.size(), shown);
      return shown;
    }
  }
  return std::string(name);
}

}  // namespace host
