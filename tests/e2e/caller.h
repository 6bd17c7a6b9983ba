// A caller on a connection to the door (a socket, or the master side of a pseudo-terminal), with
// a terminal of its own that the door's bytes are fed into. While the caller waits, the sysop's terminal (when given) is read too, so that the
// door never stalls on a full pseudo-terminal.
#pragma once
#include <cstddef>
#include <string>

#include "pty_harness.h"
#include "pty_screen.h"

namespace e2e {

// What a stock telnet client answers when the door offers to echo and suppress go-ahead and
// asks for binary both ways (captured from one): after it, the client is in character mode.
extern const std::string kTelnetClientAnswers;

struct Caller {
  int fd = -1;
  std::string received;  // every byte the door sent
  PtyScreen screen;
  bool closed = false;  // the door ended the connection
};

// A loopback port that nobody listens on now.
int free_tcp_port();
// Connects to 127.0.0.1:port, trying again until the door listens or the timeout has passed.
bool caller_connect(Caller& c, int port, int timeout_ms, PtyRun* sysop = nullptr);
void caller_send(Caller& c, const std::string& bytes);
// Reads until the caller's screen shows text somewhere; false when the timeout came first.
bool caller_wait_screen(Caller& c, const std::string& text, int timeout_ms,
                        PtyRun* sysop = nullptr);
// Reads until the door has sent n bytes in all.
bool caller_wait_bytes(Caller& c, size_t n, int timeout_ms, PtyRun* sysop = nullptr);
// Reads until the door has sent nothing for quiet_ms.
void caller_settle(Caller& c, int quiet_ms, PtyRun* sysop = nullptr);
// Reads until the door closes the connection.
bool caller_wait_closed(Caller& c, int timeout_ms, PtyRun* sysop = nullptr);
// Hangs up: the connection closed from the caller's side.
void caller_hang_up(Caller& c);

}  // namespace e2e
