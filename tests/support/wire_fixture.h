// Wires in tests: made from their name, their bytes moved the way the host loop moves them (a
// poll on their descriptors, then a transfer), the far end read and written directly.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/wire/wire.h"

namespace wire_testing {

// The wire of this name (a test failure when it is not one).
std::unique_ptr<host::Wire> make_wire(const std::string& name, const std::string& label = "");
// Polls the wire's descriptors and moves its bytes until done() holds or two seconds have gone
// by; whether done() held.
bool pump_until(host::Wire& w, const std::function<bool()>& done);
// One round of it: a poll of at most 50 ms, then a transfer.
void pump_once(host::Wire& w);
// Moves the wire's bytes until it has none waiting to go out.
bool pump_out(host::Wire& w);
// Moves the wire's bytes until the PC has taken `want` from it; what it took.
std::string pump_in(host::Wire& w, size_t want);
// The door sends these bytes (they must fit).
void door_sends(host::Wire& w, const std::string& bytes);

// The far end: all of the bytes written; n bytes read, or what came within two seconds.
void write_all(int fd, const std::string& bytes);
std::string read_n(int fd, size_t n);
// What fd has to read now, without waiting.
std::string read_now(int fd);
// Whether fd reads end of file within two seconds.
bool reads_eof(int fd);
// A loopback TCP port nobody listens on just now.
int free_port();
// The port of the one socket this process listens on now (a wire listening on port 0, which lets
// the system choose), or 0 when there is none.
int listening_port();

std::string bytes(std::initializer_list<int> values);

}  // namespace wire_testing
