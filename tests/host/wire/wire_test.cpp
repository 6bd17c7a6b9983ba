// What every wire shares: the modem outputs it drives.
#include "host/wire/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A wire on a socket pair that records what it was told to do with its lines.
class RecordingWire : public host::Wire {
 public:
  RecordingWire() : host::Wire("", name()) {}
  ~RecordingWire() override { close(); }
  static host::WireName name() {
    host::WireName n;
    n.kind = host::WireKind::fd;
    n.text = "recording";
    return n;
  }
  struct Lines {
    bool dtr, rts;
    bool operator==(const Lines&) const = default;
  };
  std::vector<Lines> driven;
  int hang_ups = 0;

 protected:
  bool connect(std::string&) override {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv_) != 0) return false;
    in_fd_ = out_fd_ = sv_[0];
    return true;
  }
  void disconnect() override {
    ::close(sv_[0]);
    ::close(sv_[1]);
  }
  void hang_up() override { ++hang_ups; }
  void drive_lines(bool dtr, bool rts) override { driven.push_back({dtr, rts}); }

 private:
  int sv_[2] = {-1, -1};
};

TEST(WireLines, StayAsFoundUntilTheDoorRaisesDtrThenFollowIt) {
  RecordingWire w;
  ASSERT_TRUE(w.open());
  // The UART's power-on lines, and any lowering before the first raise: a modem the BBS left
  // connected keeps its caller.
  w.set_outputs(false, false);
  w.set_outputs(false, true);
  EXPECT_TRUE(w.driven.empty());
  w.set_outputs(true, false);
  w.set_outputs(true, false);  // the same again: nothing to drive
  w.set_outputs(true, true);
  EXPECT_EQ(w.hang_ups, 0);
  w.set_outputs(false, true);
  w.set_outputs(false, false);
  using L = RecordingWire::Lines;
  EXPECT_EQ(w.driven, (std::vector<L>{{true, false}, {true, true}, {false, true}, {false, false}}));
  EXPECT_EQ(w.hang_ups, 1);  // on the falling edge only
}

}  // namespace
