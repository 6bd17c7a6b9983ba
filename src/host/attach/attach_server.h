// A headless node's screen and keyboard served on a Unix socket (ZIDIVOZO_DISPLAY=unix:PATH):
// every console attached with zidivozo --attach PATH is painted the PC's screen at its own size
// and types on the PC's keyboard, sysop keys included. Any number may watch at once; with none
// attached the node runs on as with no display. The socket is the owner's only, in a folder no
// other user may change, and only the node's user and root are served on it; one left by a
// crashed node is taken over only when nobody answers on it.
#pragma once
#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/attach/shell_transcript.h"
#include "host/console/console_view.h"
#include "host/console/key_backlog.h"

namespace host {

struct AttachClient {
  int fd = -1;
  std::string in;                          // message bytes not yet whole
  std::string out;                         // terminal bytes the console has not taken yet
  ConsoleView view{.rows = 0, .cols = 0};  // no size until the console has said
  std::string terminal_type;               // its TERM, when it has said
  bool ready = false;                      // the last poll saw it readable (or gone)
  bool gone = false;
};

struct AttachServer {
  int listen_fd = -1;
  std::string path;
  dev_t dev = 0;  // the socket file made here, so that only it is removed
  ino_t ino = 0;
  std::vector<AttachClient> clients;
  KeyBacklog backlog;                // keys the BIOS buffer had no room for yet
  int key_fd = -1;                   // the console that typed last
  int key_rows = 25, key_cols = 80;  // and its size
  bool listen_ready = false;         // the last poll saw a console coming
  bool input_ready = false;          // the last poll saw something on a console or the socket
  int64_t last_read_us = 0;          // when the consoles were last looked at, by a poll or a read
  int64_t last_paint_us = 0;
  int shell_fd = -1;             // the pseudo-terminal of a shell the sysop runs, while it runs
  ShellTranscript shell_output;  // what that shell has written, for consoles that come later
};

// Makes the socket and listens on it; false with the reason when it cannot.
bool attach_server_open(AttachServer& s, const std::string& path, std::string& error);
// Lets every console go and removes the socket.
void attach_server_close(AttachServer& s);

// The descriptors to wait on while the PC idles, and what the wait saw of them.
void attach_server_poll_add(const AttachServer& s, std::vector<pollfd>& fds);
void attach_server_poll_seen(AttachServer& s, const std::vector<pollfd>& fds, int64_t now_us);
// At a safe point: new consoles, their keys into the BIOS buffer, their painting when due.
// Returns when it wants the next call, as console_service does.
int64_t attach_server_service(AttachServer& s, int64_t now_us);
// Paints every console that does not show the screen as it is now.
void attach_server_paint(AttachServer& s, int64_t now_us);
// The speaker: a bell on every console.
void attach_server_beep(AttachServer& s);
// Whether a console is attached and still there.
bool attach_server_watched(const AttachServer& s);

// The sysop's shell: the program runs on a pseudo-terminal relayed to the consoles, which show
// it on their terminal's normal screen and get the node's screen back whole when it ends.
int attach_server_run_program(AttachServer& s, const std::string& path);

// Takes new consoles in, reads what the consoles sent (keys go to the shell while one runs,
// else decoded into the backlog) and writes what waits for each, without waiting. Only what the
// last poll found readable is read, or everything when no poll has looked for kConsolePeriodUs.
void attach_server_transfer(AttachServer& s, int64_t now_us);
// Bytes for a console's terminal; one that has fallen too far behind is let go.
void attach_client_send(AttachClient& c, const std::string& bytes);

}  // namespace host
