#include "server/admission.h"

#include <algorithm>
#include <chrono>

namespace server {

namespace {

using std::chrono::milliseconds;

// Refused attempts from one address: after a few, each refusal waits longer before it is said.
constexpr double kRefusalsFree = 3;
constexpr milliseconds kRefusalDelayMost{8000};
constexpr size_t kRefusalMemory = 4096;

}  // namespace

bool handshake_room(const Server& s, const ListenerKind& kind) {
  return static_cast<int>(s.connections.size()) < s.config.handshakes &&
         (!kind.web_gate || web_in_flight(s.web) < s.config.handshakes);
}

bool address_room(const Server& s, const Address& a, const std::string& who) {
  if (connections_from(s, a) < s.config.per_address) return true;
  say("closed " + who + ": " + std::to_string(s.config.per_address) +
      " connections from there already");
  return false;
}

bool anonymous_room(const Server& s, const Connection& c) {
  int held = 0;
  for (const auto& other : s.connections)
    held += other.get() != &c && !done(*other) && other->kind->anonymous && other->peer == c.peer;
  for (const Node& n : s.nodes) held += n.caller.pid != 0 && n.anonymous && n.peer == c.peer;
  if (held < s.config.anonymous_per_address) return true;
  say("closed " + who(c) + ": " + std::to_string(s.config.anonymous_per_address) +
      " callers without a board from there already");
  return false;
}

bool anonymous_node_room(const Server& s) {
  int held = 0;
  for (const Node& n : s.nodes) held += n.caller.pid != 0 && n.anonymous;
  return held < anonymous_nodes_most(s.config);
}

void refuse(Server& s, Connection& c, const std::string& line, const std::string& why) {
  say("refused " + who(c) + ": " + why);
  if (s.refusals.size() >= kRefusalMemory) s.refusals.clear();
  Refusals& r = s.refusals[c.peer];
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - r.last).count();
  r.score = r.score / (1 + seconds / 60) + 1;
  r.last = now;
  c.refusal = refusal_text(c, line);
  c.stage = Stage::refusing;
  const double over = r.score - kRefusalsFree;
  c.deadline =
      now + (over > 0 ? std::min(milliseconds(static_cast<int>(over * 1000)), kRefusalDelayMost)
                      : milliseconds(0));
}

}  // namespace server
