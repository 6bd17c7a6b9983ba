#include "server/server_config.h"

#include <unistd.h>

#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "host/wire/wire_name.h"
#include "server/listener_kind.h"

namespace server {

namespace {

// Every fault of the file is kept, one line each, so that a sysop mends them all at once.
struct Refusal {
  std::string path;
  std::vector<std::pair<toml::source_index, std::string>> faults;  // by line
  bool refuse(const toml::source_region& where, const std::string& why) {
    faults.emplace_back(where.begin.line,
                        path + ":" + std::to_string(where.begin.line) + ": " + why);
    return false;
  }
};

bool tag_valid(const std::string& tag) {
  if (tag.empty() || tag.size() > kMaxTag) return false;
  for (char c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// Printable ASCII, as a game configuration line holds it.
bool printable(const std::string& text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// "address:port" as a listener's address; the port must be given (0 is not one).
bool listen_address_parse(const std::string& text, ListenAddress& out) {
  host::WireName name;
  std::string why;
  if (text.find(',') != std::string::npos || !host::wire_name_parse("listen:" + text, name, why) ||
      name.port == "0")
    return false;
  out = {text, name.host, name.port};
  return true;
}

bool take_listen(Refusal& r, const toml::node& n, const std::string& key, ListenAddress& out) {
  const auto* s = n.as_string();
  if (!s) return r.refuse(n.source(), key + " must be a string \"address:port\"");
  if (!listen_address_parse(s->get(), out))
    return r.refuse(n.source(), key + " \"" + s->get() +
                                    "\" is not an address:port (\"0.0.0.0:513\", \"[::]:513\")");
  return true;
}

bool take_int(Refusal& r, const toml::node& n, const std::string& key, int low, int high,
              int& out) {
  const auto* i = n.as_integer();
  if (!i || i->get() < low || i->get() > high)
    return r.refuse(n.source(), key + " must be a whole number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
  out = static_cast<int>(i->get());
  return true;
}

bool take_bool(Refusal& r, const toml::node& n, const std::string& key, bool& out) {
  const auto* b = n.as_boolean();
  if (!b) return r.refuse(n.source(), key + " must be true or false");
  out = b->get();
  return true;
}

bool take_text(Refusal& r, const toml::node& n, const std::string& key, size_t most,
               std::string& out) {
  const auto* s = n.as_string();
  if (!s || s->get().empty() || s->get().size() > most || !printable(s->get()))
    return r.refuse(n.source(), key + " must be a string of 1 to " + std::to_string(most) +
                                    " printable ASCII characters");
  out = s->get();
  return true;
}

bool take_ranges(Refusal& r, const toml::node& n, const std::string& key,
                 std::vector<AddressRange>& out) {
  const auto* list = n.as_array();
  if (!list) return r.refuse(n.source(), key + " must be a list of addresses [\"203.0.113.7\"]");
  out.clear();
  for (const toml::node& item : *list) {
    AddressRange range;
    const auto* s = item.as_string();
    if (!s || !address_range_parse(s->get(), range))
      return r.refuse(item.source(), key + ": not an address or address/bits (\"2001:db8::/32\")");
    out.push_back(range);
  }
  return true;
}

// An origin as a browser sends it: scheme://host, or scheme://host:port, and nothing more.
bool origin_valid(const std::string& origin) {
  const size_t scheme = origin.find("://");
  if (scheme == std::string::npos || scheme == 0 || !printable(origin)) return false;
  const std::string rest = origin.substr(scheme + 3);
  return !rest.empty() && rest.find_first_of("/?# ") == std::string::npos;
}

bool take_origins(Refusal& r, const toml::node& n, const std::string& key,
                  std::vector<std::string>& out) {
  const auto* list = n.as_array();
  if (!list)
    return r.refuse(n.source(), key + " must be a list of origins [\"https://bbs.example\"]");
  out.clear();
  bool all = true;
  for (const toml::node& item : *list) {
    const auto* s = item.as_string();
    if (!s || !origin_valid(s->get())) {
      all = r.refuse(item.source(),
                     key + ": not an origin scheme://host[:port] (\"https://bbs.example\")");
      continue;
    }
    out.push_back(s->get());
  }
  return all;
}

bool read_server(Refusal& r, const toml::table& t, ServerConfig& c) {
  bool all = true;
  for (const auto& [key_name, n] : t) {
    const std::string key(key_name.str());
    bool ok;
    if (const ListenerKind* kind = listener_kind_named(key)) {
      ok = take_listen(r, n, key, c.*kind->address);
    } else if (key == "telnet_utf8") {
      ok = take_bool(r, n, key, c.telnet_utf8);
    } else if (key == "local_tag") {
      ok = take_text(r, n, key, kMaxTag, c.local_tag) &&
           (tag_valid(c.local_tag) ||
            r.refuse(n.source(), "local_tag must be 1 to 8 letters, digits, '-' or '_'"));
    } else if (key == "name") {
      ok = take_text(r, n, key, 35, c.name);
    } else if (key == "nodes") {
      ok = take_int(r, n, key, 1, kMaxNodes, c.nodes);
    } else if (key == "folder") {
      ok = take_text(r, n, key, 200, c.folder) &&
           (c.folder[0] == '/' || r.refuse(n.source(), "folder must be an absolute path"));
    } else if (key == "minutes") {
      ok = take_int(r, n, key, 1, 1440, c.minutes);
    } else if (key == "code") {
      ok = take_text(r, n, key, 32, c.code) &&
           (c.code.find_first_of(" /") == std::string::npos ||
            r.refuse(n.source(), "code must hold no blank and no '/'"));
    } else if (key == "log") {
      ok = take_text(r, n, key, 200, c.log);
    } else if (key == "per_address") {
      ok = take_int(r, n, key, 1, 10000, c.per_address);
    } else if (key == "anonymous_per_address") {
      ok = take_int(r, n, key, 1, 10000, c.anonymous_per_address);
    } else if (key == "anonymous_nodes") {
      ok = take_int(r, n, key, 1, kMaxNodes, c.anonymous_nodes);
    } else if (key == "handshakes") {
      ok = take_int(r, n, key, 1, 10000, c.handshakes);
    } else if (key == "proxies") {
      ok = take_ranges(r, n, key, c.proxies);
    } else if (key == "origins") {
      ok = take_origins(r, n, key, c.origins);
    } else {
      ok = r.refuse(n.source(), "[server] has no key " + key);
    }
    all = all && ok;
  }
  return all;
}

bool read_board(Refusal& r, const toml::table& t, Board& b) {
  bool from_given = false, all = true;
  for (const auto& [key_name, n] : t) {
    const std::string key(key_name.str());
    bool ok;
    if (key == "tag") {
      ok = take_text(r, n, key, kMaxTag, b.tag) &&
           (tag_valid(b.tag) ||
            r.refuse(n.source(), "tag must be 1 to 8 letters, digits, '-' or '_'"));
    } else if (key == "name") {
      ok = take_text(r, n, key, 35, b.name);
    } else if (key == "password") {
      ok = take_text(r, n, key, 64, b.password);
      b.has_password = true;
    } else if (key == "from") {
      ok = take_ranges(r, n, key, b.from);
      from_given = true;
    } else if (key == "security") {
      ok = take_int(r, n, key, 0, 32767, b.security);
    } else if (key == "utf8") {
      ok = take_bool(r, n, key, b.utf8);
    } else {
      ok = r.refuse(n.source(), "[[board]] has no key " + key);
    }
    all = all && ok;
  }
  if (b.tag.empty()) return r.refuse(t.source(), "a [[board]] needs a tag");
  if (b.name.empty()) all = r.refuse(t.source(), "board " + b.tag + " needs a name");
  if (!from_given || b.from.empty())
    all = r.refuse(t.source(), "board " + b.tag +
                                   " needs the addresses it calls from (from = [\"203.0.113.7\"])");
  return all;
}

// The machine's host name as a BBS name: printable, as long as a board's name may be.
std::string host_name() {
  char text[256] = "";
  if (gethostname(text, sizeof text - 1) != 0) return "ZIDIVOZO!";
  std::string name;
  for (const char* p = text; *p && name.size() < 35; ++p)
    if (*p >= 0x20 && *p <= 0x7e) name += *p;
  return name.empty() ? "ZIDIVOZO!" : name;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool server_config_parse(const std::string& text, const std::string& path, ServerConfig& config,
                         std::string& error) {
  config = ServerConfig{};
  config.path = path;
  for (const ListenerKind& kind : listener_kinds())
    if (*kind.default_address) listen_address_parse(kind.default_address, config.*kind.address);
  Refusal r{path, {}};
  toml::parse_result parsed = toml::parse(text, path);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    error =
        path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  const toml::table& root = parsed.table();
  std::set<std::string> tags;
  for (const auto& [key_name, n] : root) {
    const std::string key(key_name.str());
    if (key == "server") {
      config.server_table = true;
      if (const auto* t = n.as_table())
        read_server(r, *t, config);
      else
        r.refuse(n.source(), "server must be a table [server]");
    } else if (key == "board") {
      const auto* list = n.as_array();
      if (!list || !list->is_array_of_tables()) {
        r.refuse(n.source(), "boards are written [[board]]");
        continue;
      }
      for (const toml::node& item : *list) {
        Board b;
        if (!read_board(r, *item.as_table(), b)) continue;
        if (!tags.insert(upper(b.tag)).second)
          r.refuse(item.source(), "a second board with the tag " + b.tag);
        else
          config.boards.push_back(b);
      }
    } else {
      r.refuse(n.source(), "no section " + key + " (there are [server] and [[board]])");
    }
  }
  if (config.name.empty()) config.name = host_name();
  if (tags.count(upper(config.local_tag)))
    r.refuse(root.source(), "local_tag " + config.local_tag + " is also a board's tag");
  // In the order they stand in the file (the tables are read in the order of their names).
  std::stable_sort(r.faults.begin(), r.faults.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  error.clear();
  for (const auto& fault : r.faults) error += (error.empty() ? "" : "\n") + fault.second;
  return r.faults.empty();
}

bool server_config_read(const std::string& path, ServerConfig& config, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return server_config_parse(text.str(), path, config, error);
}

int anonymous_nodes_most(const ServerConfig& config) {
  if (config.anonymous_nodes > 0) return std::min(config.anonymous_nodes, config.nodes);
  return std::max(1, config.nodes / 2);
}

std::string node_folder(const ServerConfig& config, int node) {
  return config.folder + "/node" + std::to_string(node);
}

}  // namespace server
