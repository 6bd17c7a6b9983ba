// Any bytes as what a proxy sends before the connection's own: the scan never reads past what
// came, a header it takes is one whole (the same answer from exactly its bytes, and "more to
// come" from any of its beginnings), and a refusal stays a refusal whatever follows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "server/proxy_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of just that size, so that a read past the end is the sanitizer's to see.
  const std::vector<uint8_t> bytes(data, data + size);
  server::ProxyHeader h;
  const server::ProxyScan scan = server::proxy_scan(bytes.data(), bytes.size(), h);
  if (scan == server::ProxyScan::complete) {
    if (h.used == 0 || h.used > size) std::abort();
    server::ProxyHeader again;
    if (server::proxy_scan(bytes.data(), h.used, again) != server::ProxyScan::complete ||
        again.used != h.used || again.has_address != h.has_address ||
        (h.has_address && again.source != h.source))
      std::abort();
    for (size_t n = 0; n < h.used; ++n) {
      server::ProxyHeader part;
      if (server::proxy_scan(bytes.data(), n, part) == server::ProxyScan::complete) std::abort();
    }
  }
  if (scan == server::ProxyScan::malformed) {
    std::vector<uint8_t> more = bytes;
    more.insert(more.end(), {'\r', '\n', 0, 0, 0, 0});
    server::ProxyHeader after;
    if (server::proxy_scan(more.data(), more.size(), after) != server::ProxyScan::malformed)
      std::abort();
  }
  return 0;
}
