#include "server/door_line.h"

#include <unistd.h>

namespace server {

int door_line_open(Server& s, Connection& c, std::string& error) {
  return c.web ? web_door_line(s.web, c.web, error) : c.fd;
}

void door_line_given(Server& s, Connection& c, int line, bool started) {
  if (c.web) {
    web_door_started(s.web, c.web, line, started);
    return;
  }
  if (!started) return;
  // The address's count goes with the node now, until the door ends.
  c.counted = false;
  close(c.fd);
  c.fd = -1;
}

}  // namespace server
