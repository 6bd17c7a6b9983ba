// A caller's name as a board sends it is outside input: it reaches DOOR32.SYS, the door's screens
// and the table. Only printable code page 437 stays (a CR LF in it must not make a line of its
// own in the drop file), and the name the door shows and records carries the board's tag, so
// that two boards' callers of one name are two players.
#pragma once
#include <string>

namespace server {

// The most characters of a caller's name the door keeps (and its table records).
constexpr size_t kDoorNameMax = 25;

// The name as printable code page 437, taken as UTF-8 when the board passes UTF-8: control
// bytes, DEL and 255 dropped, blanks around it trimmed. Empty when nothing printable is left.
std::string caller_name_clean(const std::string& raw, bool utf8);
// The name (code page 437, as the door and its table keep it) as the log and --who show it: UTF-8.
std::string caller_name_shown(const std::string& name);
// The most characters of a name that fit the door's name field beside " [TAG]".
size_t caller_name_room(const std::string& tag);
// "name [TAG]", the name cut so that the whole fits the door's name field.
std::string caller_name_tagged(const std::string& name, const std::string& tag);

}  // namespace server
