// The key poll: local keys first, then the caller's bytes with the two-byte prefix rule.
#include <gtest/gtest.h>

#include <vector>

#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/keys.h"
#include "term/upcalls.h"

namespace {

using testing_pc::kSecond;

class Keys : public testing_pc::LocalRun {
 protected:
  // Bytes from the caller, as the UART routine leaves them in the receive ring.
  void caller_sends(std::vector<uint8_t> bytes) {
    com_port.mode = PortMode::uart;
    for (uint8_t b : bytes) {
      rx_queue.cells[rx_queue.write_index] = b;
      rx_queue.write_index = (rx_queue.write_index + 1) & kRxMask;
      ++rx_queue.count;
    }
  }
  std::vector<uint16_t> polls(int n) {
    std::vector<uint16_t> keys;
    for (int i = 0; i < n; ++i) keys.push_back(door_get_key());
    return keys;
  }
};

TEST_F(Keys, CallerPrefixRule) {
  struct {
    std::vector<uint8_t> sent;
    std::vector<uint16_t> keys;
  } cases[] = {
      {{0, 72}, {0, 13}},
      {{0, 14, 72}, {0, 0, 13}},
      {{0, 0}, {0, 13}},
      {{27, '[', 'A'}, {27, '[', 'A'}},
      {{0, 72, 'b'}, {0, 13, 'b'}},
  };
  for (auto& c : cases) {
    key_state = KeyState{};
    rx_queue = RxQueue{};
    caller_sends(c.sent);
    EXPECT_EQ(polls(static_cast<int>(c.keys.size())), c.keys);
    EXPECT_EQ(door_get_key(), 0) << "nothing left";
  }
}

TEST_F(Keys, LocalKeyComesBeforeTheCallersByte) {
  caller_sends({'c'});
  testing_pc::type_char('l');
  EXPECT_EQ(door_get_key(), 'l');
  EXPECT_EQ(door_get_key(), 'c');
}

TEST_F(Keys, LocalKeyWithoutCharacterIsItsScanCodeTimes256) {
  testing_pc::type_scan(72);
  EXPECT_EQ(door_get_key(), 18432);
  door_state.drop_kind = DOOR_SYS;
  testing_pc::type_scan(0x3D);  // F3: a toggle the sysop-key table leaves to DOOR.SYS runs
  EXPECT_EQ(door_get_key(), 15616);
}

TEST_F(Keys, LocalKeyRestartsTheIdleCount) {
  tick_state.idle_minutes = 3;
  tick_state.idle_seconds = 20;
  testing_pc::type_char('x');
  door_get_key();
  EXPECT_EQ(tick_state.idle_minutes, 0);
  EXPECT_EQ(tick_state.idle_seconds, 0);
}

TEST_F(Keys, WaitKeyReturnsTheKeyWhenItComes) {
  machine.wiring.at(3 * kSecond, [] { testing_pc::type_char('k'); });
  EXPECT_EQ(door_wait_key(), 'k');
  EXPECT_GE(machine.wiring.now(), 3 * kSecond);
  EXPECT_LT(machine.wiring.now(), 3 * kSecond + kSecond / 10) << "it reacts within a tick";
}

TEST_F(Keys, WaitKeyGivesOneOnceTheRunMustEndEvenWithAKeyRead) {
  testing_pc::type_char('k');
  door_state.must_end = 1;
  EXPECT_EQ(door_wait_key(), 1);
  EXPECT_EQ(door_get_key(), 0) << "the key was read by that one poll";
}

TEST_F(Keys, WaitKeyEndsWhenMustEndIsSetMeanwhile) {
  machine.wiring.at(2 * kSecond, [] { door_state.must_end = 1; });
  EXPECT_EQ(door_wait_key(), 1);
}

TEST_F(Keys, EveryPollChecksTheTimeAndServesADueRefresh) {
  static int checks = 0;
  checks = 0;
  term_upcalls.check_time = [] { ++checks; };
  status_refresh_due = 1;
  door_get_key();
  door_key_is('q');
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(status_refresh_due, 0);
}

TEST_F(Keys, KeyIsComparesOnePoll) {
  testing_pc::type_text("ab");
  EXPECT_EQ(door_key_is('b'), 0);
  EXPECT_EQ(door_key_is('b'), 1);
}

}  // namespace
