#include "server/forwarded_for.h"

#include <string>

namespace server {

bool forwarded_for(std::string_view header, Address& a) {
  const size_t comma = header.rfind(',');
  std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  // "[2001:db8::1]" and "[2001:db8::1]:443" as some proxies write an IPv6 caller.
  if (!last.empty() && last.front() == '[') {
    const size_t close = last.find(']');
    if (close == std::string_view::npos) return false;
    last = last.substr(1, close - 1);
  }
  if (last.empty() || last.size() > 64) return false;
  return address_parse(std::string(last), a);
}

}  // namespace server
