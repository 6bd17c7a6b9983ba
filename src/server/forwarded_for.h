// The caller's address a reverse proxy names in X-Forwarded-For: the last entry, the one the
// proxy itself added (the ones before it are whatever the caller sent, and prove nothing).
// Believed only from the proxies the configuration lists.
#pragma once
#include <string_view>

#include "server/address_range.h"

namespace server {

// False when the header's last entry is no address.
bool forwarded_for(std::string_view header, Address& a);

}  // namespace server
