#include "server/address_range.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace server {

namespace {

constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool is_mapped(const Address& a) {
  return std::memcmp(a.data(), kMappedPrefix, sizeof kMappedPrefix) == 0;
}

Address mapped(const in_addr& v4) {
  Address a{};
  std::memcpy(a.data(), kMappedPrefix, sizeof kMappedPrefix);
  std::memcpy(a.data() + 12, &v4, 4);
  return a;
}

}  // namespace

bool address_parse(const std::string& text, Address& a) {
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    a = mapped(v4);
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    std::memcpy(a.data(), &v6, 16);
    return true;
  }
  return false;
}

bool address_range_parse(const std::string& text, AddressRange& range) {
  const size_t slash = text.find('/');
  if (!address_parse(text.substr(0, slash), range.base)) return false;
  const bool v4 = is_mapped(range.base) && text.find(':') == std::string::npos;
  const int most = v4 ? 32 : 128;
  int bits = most;
  if (slash != std::string::npos) {
    const std::string digits = text.substr(slash + 1);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    bits = std::stoi(digits);
    if (bits > most) return false;
  }
  range.bits = v4 ? bits + 96 : bits;
  return true;
}

bool address_in(const Address& a, const AddressRange& range) {
  const int whole = range.bits / 8, rest = range.bits % 8;
  if (std::memcmp(a.data(), range.base.data(), static_cast<size_t>(whole)) != 0) return false;
  if (rest == 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xff << (8 - rest));
  return (a[whole] & mask) == (range.base[whole] & mask);
}

bool address_in_any(const Address& a, const std::vector<AddressRange>& ranges) {
  for (const AddressRange& r : ranges)
    if (address_in(a, r)) return true;
  return false;
}

bool address_of(const sockaddr_storage& peer, Address& a) {
  if (peer.ss_family == AF_INET) {
    a = mapped(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    return true;
  }
  if (peer.ss_family == AF_INET6) {
    std::memcpy(a.data(), &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, 16);
    return true;
  }
  return false;
}

std::string address_text(const Address& a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (is_mapped(a)) {
    inet_ntop(AF_INET, a.data() + 12, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, a.data(), text, sizeof text);
  }
  return text;
}

}  // namespace server
