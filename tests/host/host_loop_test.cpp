// The wires in the host's idle and safe points.
#include "host/host_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/process/signals.h"
#include "host/report/stderr_report.h"
#include "support/wire_fixture.h"

namespace {

using namespace wire_testing;

TEST(HostLoopWires, IdleFlushesOutputFirstAndWakesForTheCaller) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  host::MachineConfig cfg;  // no display
  host::WireSet set;
  set.wires.push_back(make_wire("fd:" + std::to_string(sv[0])));
  host::Wire& w = *set.wires[0];
  host::HostLoop wiring(cfg);
  wiring.attach_wires(set);
  ASSERT_TRUE(w.open());

  door_sends(w, "prompt");
  int64_t start = wiring.monotonic_us();
  wiring.idle_until(start + 20'000);  // nothing comes: the whole wait
  EXPECT_GE(wiring.monotonic_us() - start, 20'000);
  EXPECT_EQ(read_now(sv[1]), "prompt");  // it left before the sleep, not after it

  write_all(sv[1], "B");
  start = wiring.monotonic_us();
  wiring.idle_until(start + 10'000'000);
  EXPECT_LT(wiring.monotonic_us() - start, 5'000'000);  // woken by the byte
  wiring.service(wiring.monotonic_us());
  uint8_t b = 0;
  ASSERT_EQ(w.receive(&b, 1), 1u);
  EXPECT_EQ(b, 'B');

  w.close();
  close(sv[0]);
  close(sv[1]);
}

// Between two idles the wires move their bytes once a period; half a buffer of output, or a wire
// opened meanwhile, does not wait for it.
TEST(HostLoopWires, WhileThePcIsBusyTheWiresMoveAtTheirPeriodOrAtOnceWhenTheyMust) {
  int first[2], late[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, first), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, late), 0);
  host::MachineConfig cfg;
  host::WireSet set;
  set.wires.push_back(make_wire("fd:" + std::to_string(first[0])));
  set.wires.push_back(make_wire("fd:" + std::to_string(late[0])));
  host::Wire& w = *set.wires[0];
  host::Wire& other = *set.wires[1];
  host::HostLoop wiring(cfg);
  wiring.attach_wires(set);
  ASSERT_TRUE(w.open());
  int64_t t = 1'000'000;
  wiring.service(t);
  uint8_t b = 0;

  write_all(first[1], "x");
  wiring.service(t + 10);
  EXPECT_EQ(w.receive(&b, 1), 0u) << "within the period";
  wiring.service(t += host::kWirePeriodUs);
  ASSERT_EQ(w.receive(&b, 1), 1u);
  EXPECT_EQ(b, 'x');

  const std::string half(host::kWireOutputCap / 2, 'h');
  door_sends(w, half);
  wiring.service(t + 10);
  EXPECT_EQ(read_n(first[1], half.size()), half) << "half a buffer leaves at once";

  write_all(late[1], "y");
  ASSERT_TRUE(other.open());
  wiring.service(t + 20);
  ASSERT_EQ(other.receive(&b, 1), 1u) << "a wire opened meanwhile is read at once";
  EXPECT_EQ(b, 'y');

  w.close();
  other.close();
  for (int fd : {first[0], first[1], late[0], late[1]}) close(fd);
}

TEST(HostLoopWires, TellsTheReporterWhenStandardErrorIsAWire) {
  host::MachineConfig cfg;
  {
    host::WireSet set;
    set.wires.push_back(make_wire("/dev/null"));
    host::HostLoop wiring(cfg);
    wiring.attach_wires(set);
    EXPECT_FALSE(host::stderr_is_wire());
  }
  host::WireSet set;
  set.wires.push_back(make_wire("fd:2,telnet"));
  host::HostLoop wiring(cfg);
  wiring.attach_wires(set);
  EXPECT_TRUE(host::stderr_is_wire());
  host::stderr_set_wire(false);
}

// In a child whose standard input and output are pipes, as a BBS may start a door: a hang-up
// signal is the caller gone, not a break.
TEST(HostLoopWires, SighupDropsTheCarrierOfAStdioWire) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    host::MachineConfig cfg;
    host::WireSet set;
    set.wires.push_back(make_wire("stdio"));
    host::Wire& w = *set.wires[0];
    host::HostLoop wiring(cfg);
    wiring.attach_wires(set);
    std::string error;
    if (!wiring.start(error) || !w.open()) _exit(2);
    w.send(reinterpret_cast<const uint8_t*>("up"), 2);
    w.flush();
    wiring.service(wiring.monotonic_us());
    if (!w.inputs().dcd) _exit(3);
    raise(SIGHUP);
    wiring.service(wiring.monotonic_us());
    _exit(!w.inputs().dcd && host::signals_hangup_seen() && !host::signals_break_pending() ? 0 : 4);
  }
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(read_n(out[0], 2), "up");
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(in[1]);
  close(out[0]);
}

}  // namespace
