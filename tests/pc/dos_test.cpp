/*
 * Calls int 21h as a door does, with the function number in AH, and checks what comes back in the
 * registers or appears on the virtual screen. The later tests follow a program's end: small
 * programs register hooks through dos_at_exit and then return or call dos_exit, and each hook adds
 * its letter to ran, which shows the order they ran in. ran and dos_calls are globals, so the
 * tests that use them clear them first.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/video.h"
#include "support/virtual_pc.h"

namespace {

using pc::hilo;
using testing_pc::screen_char;

struct Dos : ::testing::Test {
  testing_pc::VirtualPc pc;

  static pc::Regs dos(uint8_t function, uint8_t al = 0) {
    pc::Regs r;
    r.ax = hilo(function, al);
    pc::int86(0x21, r);
    return r;
  }
  static pc::Regs write_handle(uint16_t handle, const std::string& text) {
    pc::Regs r;
    r.ax = hilo(0x40, 0);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(text.size());
    r.ds_dx = text.data();
    pc::int86(0x21, r);
    return r;
  }
};

TEST_F(Dos, DisplayOutputGoesThroughTheAnsiConsole) {
  // Each byte is a call of its own, so the console has to hold an unfinished escape sequence from
  // one call to the next. 36 is cyan, whose bits are green 2 and blue 4 in ANSI; the screen
  // attribute has blue as 1 and green as 2, which gives 0x03.
  for (char c : std::string("\033[2;3H\033[36mQ")) {
    pc::Regs r;
    r.ax = hilo(0x02, 0);
    r.dx = static_cast<uint8_t>(c);
    pc::int86(0x21, r);
  }
  EXPECT_EQ(screen_char(2, 3), 'Q');
  EXPECT_EQ(testing_pc::screen_attr(2, 3), 0x03);
}

TEST_F(Dos, WriteToStandardOutputAndErrorIsConsoleOutput) {
  pc::Regs r = write_handle(1, "ab\r\n");
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 4);
  r = write_handle(2, "\033[1mc");
  EXPECT_EQ(r.ax, 5);
  EXPECT_EQ(screen_char(1, 1), 'a');
  EXPECT_EQ(screen_char(2, 1), 'c');
  // Bold adds the intensity bit, 8, to the normal colour 7, so 0x0F.
  EXPECT_EQ(testing_pc::screen_attr(2, 1), 0x0F);

  r = write_handle(3, "x");  // no such handle
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::kDosInvalidHandle);
  pc::Regs d;
  d.ax = hilo(0x02, 0);
  d.dx = 'z';
  pc::int86(0x21, d);
  // Standard output as a host may redirect it: every byte of handles 1 and 2, none of the
  // console's own output.
  EXPECT_EQ(pc.wiring.standard_output_bytes, "ab\r\n\033[1mc");
}

int dos_calls = 0;
pc::Vector saved_dos = nullptr;
// Passes each call on to the handler it displaced, without which nothing would be written to the
// screen.
void counting_dos_hook(pc::Regs& r) {
  if (pc::ah(r) == 0x40) ++dos_calls;
  saved_dos(r);
}

TEST_F(Dos, WriteFunctionIsAnInt21CallThatHooksSee) {
  dos_calls = 0;
  // Saved before the hook goes in; the other way round, the hook would find itself in saved_dos
  // and call itself without end.
  saved_dos = pc::get_vector(0x21);
  pc::set_vector(0x21, counting_dos_hook);
  uint16_t written = 0;
  EXPECT_EQ(pc::dos_write(1, "hi", 2, written), pc::kDosOk);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(dos_calls, 1);
  EXPECT_EQ(screen_char(1, 2), 'i');
}

void some_handler(pc::Regs&) {}

TEST_F(Dos, SetAndGetVector) {
  pc::Regs r;
  r.ax = hilo(0x25, 0x60);
  r.vector = some_handler;
  pc::int86(0x21, r);
  EXPECT_EQ(pc::get_vector(0x60), some_handler);
  r = dos(0x35, 0x60);
  EXPECT_EQ(r.vector, some_handler);
  r = dos(0x35, 0x10);
  EXPECT_EQ(r.vector, pc::get_vector(0x10));
}

TEST_F(Dos, DateAndTimeComeFromTheClock) {
  // 61.25 seconds move the clock from 10:00:00 to 10:01:01.25: the minute and second both read 1,
  // and DL counts hundredths, so 250,000 microseconds give 25.
  pc.wiring.advance(61 * testing_pc::kSecond + 250'000);
  pc::Regs r = dos(0x2A);
  EXPECT_EQ(r.cx, 2026);
  EXPECT_EQ(pc::dh(r), 12);
  EXPECT_EQ(pc::dl(r), 22);
  EXPECT_EQ(pc::al(r), 2);  // Tuesday
  r = dos(0x2C);
  EXPECT_EQ(pc::ch(r), 10);
  EXPECT_EQ(pc::cl(r), 1);
  EXPECT_EQ(pc::dh(r), 1);
  EXPECT_EQ(pc::dl(r), 25);
}

TEST_F(Dos, UnknownFunctionFailsWithCode1) {
  pc::Regs r = dos(0x4E);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 1);
}

TEST_F(Dos, EnvironmentAndProgramExecution) {
  setenv("ZIDIVOZO_TEST_VAR", "C:\\COMMAND.COM", 1);
  std::string value = "stale";
  EXPECT_TRUE(pc::dos_getenv("ZIDIVOZO_TEST_VAR", value));
  EXPECT_EQ(value, "C:\\COMMAND.COM");
  unsetenv("ZIDIVOZO_TEST_VAR");
  EXPECT_FALSE(pc::dos_getenv("ZIDIVOZO_TEST_VAR", value));
  EXPECT_EQ(value, "");

  // What the PC sets stands over the host's environment, and so does what it takes out.
  setenv("ZIDIVOZO_TEST_VAR", "host", 1);
  pc::dos_setenv("ZIDIVOZO_TEST_VAR", "/bin/own");
  EXPECT_TRUE(pc::dos_getenv("ZIDIVOZO_TEST_VAR", value));
  EXPECT_EQ(value, "/bin/own");
  // The host's variable is still set to "host" here; the removal must hide it, not merely uncover
  // it.
  pc::dos_unsetenv("ZIDIVOZO_TEST_VAR");
  EXPECT_FALSE(pc::dos_getenv("ZIDIVOZO_TEST_VAR", value));
  unsetenv("ZIDIVOZO_TEST_VAR");

  EXPECT_EQ(pc::dos_exec("/bin/sh"), -1);  // nothing stands in for it yet
  pc.wiring.program = [](const std::string&) { return 7; };
  EXPECT_EQ(pc::dos_exec("/bin/sh"), 7);
  EXPECT_EQ(pc.wiring.last_program, "/bin/sh");
}

std::vector<char> ran;
void hook_a() {
  ran.push_back('a');
}
void hook_b() {
  ran.push_back('b');
}
void hook_c() {
  ran.push_back('c');
}
// Ends the program from inside its own ending, with a code that must not win over the first.
void hook_exits() {
  ran.push_back('x');
  pc::dos_exit(9);
}

int returns_3(int, char**) {
  pc::dos_at_exit(hook_a);
  pc::dos_at_exit(hook_b);
  pc::dos_at_exit(hook_c);
  return 3;
}
int exits_5(int, char**) {
  pc::dos_at_exit(hook_a);
  pc::dos_at_exit(hook_b);
  pc::dos_exit(5);
}
// Shows both arguments in one number: argc 2 and "7" give 2 * 10 + 7 = 27.
int argv_count(int argc, char** argv) {
  return argc * 10 + (argv[1][0] - '0');
}
int hook_ends_again(int, char**) {
  pc::dos_at_exit(hook_a);
  pc::dos_at_exit(hook_exits);
  pc::dos_at_exit(hook_b);
  pc::dos_exit(4);
}

TEST_F(Dos, ProgramEndRunsTheExitHooksLastFirstOnceEach) {
  ran.clear();
  EXPECT_EQ(pc::dos_run(returns_3, 0, nullptr), 3);
  EXPECT_EQ(std::string(ran.begin(), ran.end()), "cba");

  ran.clear();
  EXPECT_EQ(pc::dos_run(exits_5, 0, nullptr), 5);
  EXPECT_EQ(std::string(ran.begin(), ran.end()), "ba");

  ran.clear();
  EXPECT_EQ(pc::dos_run(returns_3, 0, nullptr), 3);  // the earlier run's hooks are gone
  EXPECT_EQ(std::string(ran.begin(), ran.end()), "cba");

  char arg0[] = "door", arg1[] = "7";
  char* argv[] = {arg0, arg1, nullptr};
  EXPECT_EQ(pc::dos_run(argv_count, 2, argv), 27);
}

TEST_F(Dos, AHookThatEndsTheProgramAgainLeavesTheFirstCode) {
  ran.clear();
  EXPECT_EQ(pc::dos_run(hook_ends_again, 0, nullptr), 4);
  // b runs first, then x, whose dos_exit ends only that hook: a still runs after it, and the code
  // stays 4, not 9.
  EXPECT_EQ(std::string(ran.begin(), ran.end()), "bxa");
}

TEST_F(Dos, ExitOutsideARunThrowsProgramEnd) {
  try {
    pc::dos_exit(6);
    FAIL() << "dos_exit returned";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.code, 6);
  }
}

TEST_F(Dos, ResetForgetsTheHooks) {
  ran.clear();
  pc::dos_at_exit(hook_a);
  pc::dos_reset();
  EXPECT_EQ(pc::dos_run([](int, char**) { return 0; }, 0, nullptr), 0);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
