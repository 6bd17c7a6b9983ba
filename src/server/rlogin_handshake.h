// The rlogin handshake (RFC 1282) a board's client opens with: four NUL-terminated strings, an
// empty one, the client user, the server user and the terminal type (with its speed), which the
// server answers with one zero byte. Real clients fill the fields differently (some put the
// local login in the client user, and cannot change it); who the caller is follows one rule:
//
//   a field of the form [TAG]name or [TAG:PASSWORD]name gives the board and the name, and the
//   password is the one in the brackets, or else the other field; with no tag, the board is the
//   one whose addresses hold the caller's address, the name is the server user and the password
//   the client user, and with one of them empty the other is the name, with no password.
//
// A terminal type xtrn=CODE names the door the board meant: another code is refused; any other
// terminal type is the caller's terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/address_range.h"
#include "server/server_config.h"

namespace server {

constexpr size_t kHandshakeMax = 1024;

struct RloginFields {
  std::string client_user;
  std::string server_user;
  std::string terminal;
};

enum class HandshakeScan { incomplete, complete, malformed };

// Looks at the bytes received so far. Complete: the fields are filled and `used` says how many
// bytes the handshake took. Malformed: the first string is not empty, or 1 KiB came without the
// four strings.
HandshakeScan rlogin_scan(const uint8_t* bytes, size_t n, RloginFields& fields, size_t& used);

// Who the caller is, or why not.
struct Admission {
  bool admitted = false;
  int board = -1;       // index into the boards
  std::string name;     // as the door shows and records it: "name [TAG]"
  std::string refusal;  // the line for the caller; also the log's reason
  std::string why;      // for the log only: which part was wrong
};

Admission rlogin_admit(const RloginFields& fields, const Address& peer, const ServerConfig& config);

// Equal texts, compared in a time that tells nothing about where they differ.
bool same_secret(const std::string& a, const std::string& b);

}  // namespace server
