#include "server/proxy_header.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace server {

namespace {

constexpr uint8_t kV2Signature[12] = {0x0d, 0x0a, 0x0d, 0x0a, 0x00, 0x0d,
                                      0x0a, 0x51, 0x55, 0x49, 0x54, 0x0a};
constexpr size_t kV1Max = 107;  // the longest line version 1 allows, CR LF included
constexpr size_t kV2Max = 16 + 216;

// Whether what came so far may still become the start of `whole`.
bool may_start(const uint8_t* bytes, size_t n, const void* whole, size_t size) {
  return std::memcmp(bytes, whole, n < size ? n : size) == 0;
}

ProxyScan scan_v1(const uint8_t* bytes, size_t n, ProxyHeader& h) {
  const uint8_t* end =
      static_cast<const uint8_t*>(std::memchr(bytes, '\n', n < kV1Max ? n : kV1Max));
  if (!end) return n >= kV1Max ? ProxyScan::malformed : ProxyScan::incomplete;
  if (end == bytes || end[-1] != '\r') return ProxyScan::malformed;
  const std::string line(reinterpret_cast<const char*>(bytes),
                         static_cast<size_t>(end - bytes) - 1);
  h.used = static_cast<size_t>(end - bytes) + 1;
  if (line.rfind("PROXY UNKNOWN", 0) == 0) return ProxyScan::complete;
  char family[8], source[64], dest[64];
  unsigned sport = 0, dport = 0;
  char rest = 0;
  if (std::sscanf(line.c_str(), "PROXY %7s %63s %63s %u %u%c", family, source, dest, &sport, &dport,
                  &rest) != 5 ||
      sport > 65535 || dport > 65535)
    return ProxyScan::malformed;
  const bool v4 = std::strcmp(family, "TCP4") == 0;
  if (!v4 && std::strcmp(family, "TCP6") != 0) return ProxyScan::malformed;
  uint8_t probe[16];
  if (inet_pton(v4 ? AF_INET : AF_INET6, source, probe) != 1 || !address_parse(source, h.source))
    return ProxyScan::malformed;
  h.has_address = true;
  return ProxyScan::complete;
}

ProxyScan scan_v2(const uint8_t* bytes, size_t n, ProxyHeader& h) {
  if (n < 16) return ProxyScan::incomplete;
  const uint8_t version = bytes[12] >> 4, command = bytes[12] & 0x0f;
  const size_t length = static_cast<size_t>(bytes[14]) << 8 | bytes[15];
  if (version != 2 || command > 1 || 16 + length > kV2Max) return ProxyScan::malformed;
  if (n < 16 + length) return ProxyScan::incomplete;
  h.used = 16 + length;
  if (command == 0) return ProxyScan::complete;  // LOCAL: the proxy's own connection
  const uint8_t family = bytes[13] >> 4, transport = bytes[13] & 0x0f;
  if (transport != 1) return ProxyScan::complete;  // not a stream: nobody's address to take
  const uint8_t* a = bytes + 16;
  if (family == 1 && length >= 12) {
    in_addr v4;
    std::memcpy(&v4, a, 4);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &v4, text, sizeof text);
    h.has_address = address_parse(text, h.source);
  } else if (family == 2 && length >= 36) {
    std::memcpy(h.source.data(), a, 16);
    h.has_address = true;
  } else if (family == 1 || family == 2) {
    return ProxyScan::malformed;
  }
  return ProxyScan::complete;
}

}  // namespace

ProxyScan proxy_scan(const uint8_t* bytes, size_t n, ProxyHeader& header) {
  header = ProxyHeader{};
  if (n == 0) return ProxyScan::incomplete;
  if (may_start(bytes, n, kV2Signature, sizeof kV2Signature))
    return n < sizeof kV2Signature ? ProxyScan::incomplete : scan_v2(bytes, n, header);
  if (may_start(bytes, n, "PROXY ", 6))
    return n < 6 ? ProxyScan::incomplete : scan_v1(bytes, n, header);
  return ProxyScan::malformed;
}

}  // namespace server
