// The PROXY protocol header (versions 1 and 2) a proxy or relay puts before the connection's own
// bytes to say whose connection it is. Believed only from the proxies the configuration lists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "server/address_range.h"

namespace server {

enum class ProxyScan { incomplete, complete, malformed };

struct ProxyHeader {
  size_t used = 0;           // the header's bytes
  bool has_address = false;  // false: the proxy's own connection (LOCAL, UNKNOWN)
  Address source{};
};

ProxyScan proxy_scan(const uint8_t* bytes, size_t n, ProxyHeader& header);

}  // namespace server
