#include "server/caller_name.h"

#include <cstdint>

#include "text/utf8_codec.h"

namespace server {

namespace {

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string caller_name_clean(const std::string& raw, bool utf8) {
  std::string cp437 = raw;
  if (utf8) {
    cp437.clear();
    text::Utf8Decoder d;
    text::utf8_decode(d, reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), cp437);
  }
  std::string out;
  for (char c : cp437) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b != 0x7f && b != 0xff) out += c;
  }
  return trimmed(out);
}

std::string caller_name_shown(const std::string& name) {
  std::string shown;
  text::utf8_encode(reinterpret_cast<const uint8_t*>(name.data()), name.size(), shown);
  return shown;
}

size_t caller_name_room(const std::string& tag) {
  const size_t suffix = tag.size() + 3;
  return kDoorNameMax > suffix ? kDoorNameMax - suffix : 0;
}

std::string caller_name_tagged(const std::string& name, const std::string& tag) {
  return trimmed(name.substr(0, caller_name_room(tag))) + " [" + tag + "]";
}

}  // namespace server
