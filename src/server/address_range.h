// An address or a block of addresses a sysop lists ("203.0.113.7", "2001:db8::/32"), and whether
// a caller's address falls in it. An IPv4 caller reaching a dual-stack listener arrives as
// ::ffff:a.b.c.d and is matched as the IPv4 address it is.
#pragma once
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

// An address in IPv6 form: IPv4 addresses are kept mapped (::ffff:a.b.c.d).
using Address = std::array<uint8_t, 16>;

struct AddressRange {
  Address base{};
  int bits = 128;  // how many leading bits must match
};

// False when the text is neither an address nor an address with a /prefix that fits it.
bool address_range_parse(const std::string& text, AddressRange& range);
bool address_in(const Address& a, const AddressRange& range);
bool address_in_any(const Address& a, const std::vector<AddressRange>& ranges);

// The address of a socket's peer; false for anything but IPv4 and IPv6.
bool address_of(const sockaddr_storage& peer, Address& a);
bool address_parse(const std::string& text, Address& a);
// "203.0.113.7" for a mapped IPv4 address, "2001:db8::1" otherwise.
std::string address_text(const Address& a);

}  // namespace server
