#include "server/rlogin_handshake.h"

#include <cctype>

#include "server/caller_name.h"

namespace server {

HandshakeScan rlogin_scan(const uint8_t* bytes, size_t n, RloginFields& fields, size_t& used) {
  std::string part[4];
  size_t field = 0;
  for (size_t i = 0; i < n && i < kHandshakeMax; ++i) {
    if (bytes[i] != 0) {
      if (field == 0) return HandshakeScan::malformed;
      part[field] += static_cast<char>(bytes[i]);
      continue;
    }
    if (++field == 4) {
      fields = {part[1], part[2], part[3]};
      used = i + 1;
      return HandshakeScan::complete;
    }
  }
  return n >= kHandshakeMax ? HandshakeScan::malformed : HandshakeScan::incomplete;
}

bool same_secret(const std::string& a, const std::string& b) {
  // Every byte of the longer text is looked at, whatever they hold.
  const size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    diff |= x ^ y;
  }
  return diff == 0;
}

namespace {

constexpr size_t kMaxCodeShown = 32;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A user field "[TAG]name" or "[TAG:PASSWORD]name". A tag holds no colon or bracket, so the
// first colon ends it and the first bracket after it ends the password: the name after the
// brackets may hold both, and a password with a bracket in it travels in the other field.
struct TaggedField {
  std::string tag, name;
  bool has_password = false;
  std::string password;
};

bool split_tag(const std::string& field, TaggedField& out) {
  if (field.empty() || field[0] != '[') return false;
  const size_t close = field.find(']');
  if (close == std::string::npos) return false;
  const std::string inside = field.substr(1, close - 1);
  const size_t colon = inside.find(':');
  out.tag = inside.substr(0, colon);
  if (out.tag.empty()) return false;
  out.has_password = colon != std::string::npos;
  if (out.has_password) out.password = inside.substr(colon + 1);
  out.name = field.substr(close + 1);
  return true;
}

int board_by_tag(const ServerConfig& config, const std::string& tag) {
  for (size_t i = 0; i < config.boards.size(); ++i)
    if (lower(config.boards[i].tag) == lower(tag)) return static_cast<int>(i);
  return -1;
}

int board_by_address(const ServerConfig& config, const Address& peer) {
  for (size_t i = 0; i < config.boards.size(); ++i)
    if (address_in_any(peer, config.boards[i].from)) return static_cast<int>(i);
  return -1;
}

Admission refused(const std::string& line, const std::string& why) {
  Admission a;
  a.refusal = line;
  a.why = why;
  return a;
}

}  // namespace

Admission rlogin_admit(const RloginFields& fields, const Address& peer,
                       const ServerConfig& config) {
  std::string terminal = lower(fields.terminal);
  if (terminal.rfind("xtrn=", 0) == 0) {
    // What the board sent is said back and logged only as printable text, and not at length.
    const std::string code = caller_name_clean(terminal.substr(5, terminal.find('/') - 5), false)
                                 .substr(0, kMaxCodeShown);
    if (code != lower(config.code))
      return refused("This server answers xtrn=" + config.code + ", not xtrn=" + code + ".",
                     "it asked for xtrn=" + code);
  }

  TaggedField t;
  std::string name, password;
  const bool server_tagged = split_tag(fields.server_user, t);
  const bool tagged = server_tagged || split_tag(fields.client_user, t);
  if (tagged) {
    name = t.name;
    password = t.has_password  ? t.password
               : server_tagged ? fields.client_user
                               : fields.server_user;
  } else {
    // With one user field empty, the other is the name, and there is no password.
    const bool server_named = !fields.server_user.empty();
    name = server_named ? fields.server_user : fields.client_user;
    password = server_named ? fields.client_user : "";
    // A bracket that opens no [TAG]name may hold a password: it is never taken as a name.
    if (name.starts_with('['))
      return refused(address_text(peer) + " is not a board of this server.",
                     "a user field opens a bracket but is not [TAG]name");
  }
  const std::string& tag = t.tag;
  const int b = tagged ? board_by_tag(config, tag) : board_by_address(config, peer);
  const std::string who = tagged ? "[" + tag + "]" : address_text(peer);
  const std::string not_ours = who + " is not a board of this server.";
  if (b < 0)
    return refused(not_ours, tagged ? "no board has that tag" : "no board calls from there");
  const Board& board = config.boards[static_cast<size_t>(b)];
  if (!address_in_any(peer, board.from))
    return refused(not_ours,
                   "the board " + board.tag + " does not call from " + address_text(peer));
  if (board.has_password && !same_secret(password, board.password))
    return refused(not_ours, "a wrong password for the board " + board.tag);

  const std::string clean = caller_name_clean(name, board.utf8);
  if (clean.empty()) return refused("The board sent no caller's name.", "an empty name");
  Admission a;
  a.admitted = true;
  a.board = b;
  a.name = caller_name_tagged(clean, board.tag);
  return a;
}

}  // namespace server
