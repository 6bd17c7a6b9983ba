// The caller's line as its door gets it: the caller's own socket, or for a web caller the door's
// end of a socket pair whose other end the web callers' bridge keeps.
#pragma once
#include <string>

#include "server/server_state.h"

namespace server {

// The descriptor to start the door on; -1 with the reason.
int door_line_open(Server& s, Connection& c, std::string& error);
// The door has started on it (or could not): the line is the door's from here on, and the
// connection keeps none of it; or what was made for it is let go, and the connection is as it was.
void door_line_given(Server& s, Connection& c, int line, bool started);

}  // namespace server
