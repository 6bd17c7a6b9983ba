#include "host/machine_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/uart_jumpers.h"
#include "host/wire/wire_name.h"

namespace host {

void PrintTo(const UartJumper& u, std::ostream* os) {
  *os << std::hex << u.base << std::dec << "/" << u.irq << " com " << u.com;
}

}  // namespace host

namespace {

using host::WireKind;

// Every variable of the machine configuration unset before and after each test.
struct MachineVariables : ::testing::Test {
  static void clear() {
    for (const char* v : {"ZIDIVOZO_DISPLAY", "ZIDIVOZO_UART"}) unsetenv(v);
    for (int i = 0; i < 10; ++i) {
      unsetenv(("ZIDIVOZO_COM" + std::to_string(i)).c_str());
      unsetenv(("ZIDIVOZO_FOSSIL" + std::to_string(i)).c_str());
      unsetenv(("ZIDIVOZO_DIGI" + std::to_string(i)).c_str());
    }
  }
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
};

using DisplayVariable = MachineVariables;

TEST_F(DisplayVariable, NamedDisplaysAndTheDefault) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "none", 1);
  cfg.display = host::DisplayKind::tty;
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  EXPECT_EQ(cfg.display, host::DisplayKind::none);

  unsetenv("ZIDIVOZO_DISPLAY");
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  bool terminal = isatty(0) && isatty(1);
  EXPECT_EQ(cfg.display, terminal ? host::DisplayKind::tty : host::DisplayKind::none);

  setenv("ZIDIVOZO_DISPLAY", "tty", 1);
  EXPECT_EQ(host::machine_config_read(cfg, error), terminal);
  if (!terminal) {
    EXPECT_NE(error.find("terminal"), std::string::npos);
  }
}

TEST_F(DisplayVariable, UnknownValueIsRefusedWithItsName) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "TTY", 1);  // the names are exact
  EXPECT_FALSE(host::machine_config_read(cfg, error));
  EXPECT_NE(error.find("ZIDIVOZO_DISPLAY=TTY"), std::string::npos);
  EXPECT_NE(error.find("tty, none or unix:PATH"), std::string::npos);
  setenv("ZIDIVOZO_DISPLAY", "unix:", 1);  // a socket needs its path
  EXPECT_FALSE(host::machine_config_read(cfg, error));
}

TEST_F(DisplayVariable, UnixSocketTakesThePathAfterItsPrefix) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "unix:/run/node:1.sock", 1);
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  EXPECT_EQ(cfg.display, host::DisplayKind::unix_socket);
  EXPECT_EQ(cfg.display_path, "/run/node:1.sock");
}

// In a child whose standard input and output are a pseudo-terminal: 0 for tty, 1 for none,
// 2 for a refused configuration.
int display_on_a_terminal(const std::vector<std::pair<const char*, const char*>>& variables) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, 0);
    dup2(slave, 1);
    for (auto [name, value] : variables) setenv(name, value, 1);
    host::MachineConfig cfg;
    std::string error;
    if (!host::machine_config_read(cfg, error)) _exit(2);
    _exit(cfg.display == host::DisplayKind::tty ? 0 : 1);
  }
  close(slave);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DisplayVariable, TheTerminalIsTheDisplayUnlessItIsAWire) {
  EXPECT_EQ(display_on_a_terminal({}), 0);
  EXPECT_EQ(display_on_a_terminal({{"ZIDIVOZO_COM1", "stdio"}}), 1);
  EXPECT_EQ(display_on_a_terminal({{"ZIDIVOZO_FOSSIL0", "stdio,utf8"}}), 1);
  EXPECT_EQ(display_on_a_terminal({{"ZIDIVOZO_COM3", "fd:1"}}), 1);
  EXPECT_EQ(display_on_a_terminal({{"ZIDIVOZO_COM1", "stdio"}, {"ZIDIVOZO_DISPLAY", "tty"}}), 2);
  EXPECT_EQ(display_on_a_terminal({{"ZIDIVOZO_COM1", "stdio"}, {"ZIDIVOZO_DISPLAY", "none"}}), 1);
}

struct NameCase {
  const char* text;
  WireKind kind;
  const char* where;  // path, host:port or the descriptor
  bool telnet, utf8;
  bool rlogin = false;
};

const std::vector<NameCase> kNames = {
    {"/dev/ttyS0", WireKind::device, "/dev/ttyS0", false, false},
    {"/dev/ttyUSB0,utf8", WireKind::device, "/dev/ttyUSB0", false, true},
    {"tcp:bbs.example:2323", WireKind::tcp, "bbs.example:2323", false, false},
    {"tcp:127.0.0.1:23,telnet,utf8", WireKind::tcp, "127.0.0.1:23", true, true},
    {"tcp:[::1]:0023,utf8,telnet", WireKind::tcp, "::1:23", true, true},
    {"listen:127.0.0.1:2323,telnet", WireKind::listen, "127.0.0.1:2323", true, false},
    {"listen::2323", WireKind::listen, ":2323", false, false},
    {"listen:localhost:0", WireKind::listen, "localhost:0", false, false},
    {"fd:3", WireKind::fd, "3", false, false},
    {"fd:0,telnet", WireKind::fd, "0", true, false},
    {"stdio", WireKind::stdio, "", false, false},
    {"stdio,telnet,utf8", WireKind::stdio, "", true, true},
    {"door32,utf8", WireKind::door32, "", false, true},
    {"fd:3,rlogin", WireKind::fd, "3", false, false, true},
    {"stdio,utf8,rlogin", WireKind::stdio, "", false, true, true},
};

TEST(WireNames, TheFormsAndTheirOptions) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.text);
    host::WireName n;
    std::string error;
    ASSERT_TRUE(host::wire_name_parse(c.text, n, error)) << error;
    EXPECT_EQ(n.kind, c.kind);
    const bool nowhere = n.kind == WireKind::stdio || n.kind == WireKind::door32;
    std::string where = n.kind == WireKind::device ? n.path
                        : n.kind == WireKind::fd   ? std::to_string(n.fd)
                        : nowhere                  ? ""
                                                   : n.host + ":" + n.port;
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(n.telnet, c.telnet);
    EXPECT_EQ(n.rlogin, c.rlogin);
    EXPECT_EQ(n.utf8, c.utf8);
    EXPECT_EQ(n.text, c.text);
  }
}

struct BadName {
  const char* text;
  const char* message;  // a part of the error
};

const std::vector<BadName> kBadNames = {
    {"ttyS0",
     "ttyS0: not a wire; name a serial device (/dev/ttyS0), tcp:HOST:PORT, "
     "listen:HOST:PORT, fd:N, stdio or door32"},
    {"STDIO", "not a wire"},
    {"tcp:example", "a host and a port are needed (tcp:HOST:PORT)"},
    {"tcp::23", "a host and a port are needed (tcp:HOST:PORT)"},
    {"tcp:example:0", "the port \"0\" is not a number from 1 to 65535"},
    {"tcp:example:65536", "the port \"65536\" is not a number from 1 to 65535"},
    {"tcp:example:telnet", "the port \"telnet\" is not a number"},
    {"listen:127.0.0.1:", "the port \"\" is not a number from 0 to 65535"},
    {"tcp:::1:23", "a host with colons is written in brackets ([::1])"},
    {"tcp:[::1]23", "a host in brackets is followed by :PORT"},
    {"fd:", "fd: is followed by a descriptor number (fd:N)"},
    {"fd:-1", "fd: is followed by a descriptor number"},
    {"fd:3x", "fd: is followed by a descriptor number"},
    {"/dev/ttyS0,telnet",
     "/dev/ttyS0,telnet: ,telnet is for a socket, fd:N or stdio, not a "
     "serial device"},
    {"stdio,ansi", "\"ansi\" is not an option of a wire; use ,telnet, ,rlogin or ,utf8"},
    {"tcp:example:513,rlogin",
     ",rlogin is for a caller whose handshake was taken before the door: fd:N or stdio"},
    {"door32,rlogin", ",rlogin is for a caller whose handshake"},
    {"/dev/ttyS0,rlogin", ",rlogin is for a caller whose handshake"},
    {"fd:3,rlogin,telnet", "a wire speaks telnet or rlogin, not both"},
    {"stdio,", "an option is missing after the comma"},
    {"stdio,,utf8", "\"\" is not an option"},
};

TEST(WireNames, MistakesAreNamed) {
  for (const BadName& c : kBadNames) {
    SCOPED_TRACE(c.text);
    host::WireName n;
    std::string error;
    EXPECT_FALSE(host::wire_name_parse(c.text, n, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.rfind(c.text, 0), 0u) << error;
  }
}

TEST_F(MachineVariables, TheDefaultMachine) {
  host::MachineConfig cfg;
  std::string error;
  ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cfg.com[i].has_value());
    EXPECT_EQ(cfg.com[i]->kind, WireKind::device);
    EXPECT_EQ(cfg.com[i]->path, "/dev/ttyS" + std::to_string(i));
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(cfg.fossil[i].has_value());
    EXPECT_FALSE(cfg.digi[i].has_value());
  }
  EXPECT_EQ(cfg.uart, pc::UartChip::i16550a);
}

TEST_F(MachineVariables, WiresOfThePortsAndDrivers) {
  setenv("ZIDIVOZO_COM2", "", 1);  // nothing behind COM2's UART
  setenv("ZIDIVOZO_COM4", "tcp:127.0.0.1:2323,telnet", 1);
  setenv("ZIDIVOZO_FOSSIL9", "stdio", 1);
  setenv("ZIDIVOZO_FOSSIL0", "", 1);  // empty: not set
  host::MachineConfig cfg;
  std::string error;
  ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
  EXPECT_TRUE(cfg.com[0].has_value());
  EXPECT_FALSE(cfg.com[1].has_value());
  ASSERT_TRUE(cfg.com[3].has_value());
  EXPECT_EQ(cfg.com[3]->kind, WireKind::tcp);
  EXPECT_TRUE(cfg.com[3]->telnet);
  EXPECT_FALSE(cfg.fossil[0].has_value());
  ASSERT_TRUE(cfg.fossil[9].has_value());
  EXPECT_EQ(cfg.fossil[9]->kind, WireKind::stdio);

  unsetenv("ZIDIVOZO_FOSSIL9");
  setenv("ZIDIVOZO_DIGI2", "fd:5", 1);
  ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
  EXPECT_FALSE(cfg.fossil[9].has_value());
  ASSERT_TRUE(cfg.digi[2].has_value());
  EXPECT_EQ(cfg.digi[2]->fd, 5);
}

// Whether COM1's variable names the caller's wire, as a drop file that passes its own connection
// (DOOR32.SYS) asks: set empty it names none (a local DOOR32.SYS stays local), and door32 only
// gives the passed descriptor its options.
TEST_F(MachineVariables, ComOneNamesTheCallersWireOnlyWithAWire) {
  const std::vector<std::pair<const char*, bool>> cases = {{nullptr, false},
                                                           {"", false},
                                                           {"door32,utf8", false},
                                                           {"stdio", true},
                                                           {"fd:3,telnet", true}};
  for (const auto& [value, named] : cases) {
    SCOPED_TRACE(value ? value : "unset");
    clear();
    if (value) setenv("ZIDIVOZO_COM1", value, 1);
    host::MachineConfig cfg;
    std::string error;
    ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
    EXPECT_EQ(cfg.com_named[0], named);
  }
}

struct ConfigError {
  const char* variable;
  const char* value;
  const char* message;
};

const std::vector<ConfigError> kConfigErrors = {
    {"ZIDIVOZO_COM1", "ttyS0", "ZIDIVOZO_COM1=ttyS0: not a wire"},
    {"ZIDIVOZO_COM3", "tcp:host", "ZIDIVOZO_COM3=tcp:host: a host and a port are needed"},
    {"ZIDIVOZO_FOSSIL4", "fd:x", "ZIDIVOZO_FOSSIL4=fd:x: fd: is followed by a descriptor"},
    {"ZIDIVOZO_DIGI9", "stdio,7bit", "ZIDIVOZO_DIGI9=stdio,7bit: \"7bit\" is not an option"},
    {"ZIDIVOZO_UART", "16550",
     "ZIDIVOZO_UART=16550 is not a UART this PC can have; use "
     "16550A, 16450 or 8250"},
    {"ZIDIVOZO_UART", "8251", "use 16550A, 16450 or 8250"},
};

TEST_F(MachineVariables, MistakesNameTheirVariable) {
  for (const ConfigError& c : kConfigErrors) {
    SCOPED_TRACE(c.value);
    clear();
    setenv(c.variable, c.value, 1);
    host::MachineConfig cfg;
    std::string error;
    EXPECT_FALSE(host::machine_config_read(cfg, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(MachineVariables, TheUartChips) {
  const std::pair<const char*, pc::UartChip> kChips[] = {{"16550A", pc::UartChip::i16550a},
                                                         {"16550a", pc::UartChip::i16550a},
                                                         {"", pc::UartChip::i16550a},
                                                         {"16450", pc::UartChip::i16450},
                                                         {"8250", pc::UartChip::i8250}};
  for (auto [value, chip] : kChips) {
    setenv("ZIDIVOZO_UART", value, 1);
    host::MachineConfig cfg;
    std::string error;
    ASSERT_TRUE(host::machine_config_read(cfg, error)) << value << ": " << error;
    EXPECT_EQ(cfg.uart, chip) << value;
  }
}

TEST_F(MachineVariables, OneInt14hForOneKindOfDriver) {
  setenv("ZIDIVOZO_FOSSIL2", "stdio", 1);
  setenv("ZIDIVOZO_DIGI7", "tcp:127.0.0.1:23", 1);
  host::MachineConfig cfg;
  std::string error;
  EXPECT_FALSE(host::machine_config_read(cfg, error));
  EXPECT_NE(error.find("ZIDIVOZO_FOSSIL2 and ZIDIVOZO_DIGI7 are both set, but the PC has one "
                       "int 14h"),
            std::string::npos)
      << error;
}

TEST_F(MachineVariables, WhichDescriptorsTheWiresAre) {
  int p[2], other[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(pipe(other), 0);
  std::string named = "fd:" + std::to_string(p[0]);
  setenv("ZIDIVOZO_COM2", named.c_str(), 1);
  host::MachineConfig cfg;
  std::string error;
  ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
  EXPECT_TRUE(host::machine_config_wire_uses(cfg, p[0]));
  EXPECT_TRUE(host::machine_config_wire_uses(cfg, p[1]));  // one pipe, one file
  EXPECT_FALSE(host::machine_config_wire_uses(cfg, other[1]));

  // A device by its path, and standard I/O.
  int file = open("/dev/null", O_RDONLY);
  EXPECT_FALSE(host::machine_config_wire_uses(cfg, file));
  setenv("ZIDIVOZO_COM3", "/dev/null", 1);
  setenv("ZIDIVOZO_FOSSIL1", "stdio", 1);
  ASSERT_TRUE(host::machine_config_read(cfg, error)) << error;
  EXPECT_TRUE(host::machine_config_wire_uses(cfg, file));
  EXPECT_TRUE(host::machine_config_wire_uses(cfg, 0));
  EXPECT_TRUE(host::machine_config_wire_uses(cfg, 1));
  for (int fd : {file, p[0], p[1], other[0], other[1]}) close(fd);
}

struct JumperCase {
  const char* setting;
  std::vector<host::UartJumper> uarts;
};

const std::vector<host::UartJumper> kStandard = {
    {0x3F8, 4, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}};

const std::vector<JumperCase> kJumpers = {
    {nullptr, kStandard},
    {"", kStandard},
    {"PORT:3F8:4", kStandard},
    {"PORT:3F8:5", {{0x3F8, 5, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}}},
    {"port:2e8:10", {{0x3F8, 4, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 10, 3}}},
    {"Port:2F8:07", {{0x3F8, 4, 0}, {0x2F8, 7, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}}},
    {"PORT:2F0:5", {{0x3F8, 4, -1}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}, {0x2F0, 5, 0}}},
    {"PORT:3F8:15", {{0x3F8, 15, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}}},
    // As the door reads it: only the first 4 address and 2 line characters count.
    {"PORT:12345:4", {{0x3F8, 4, -1}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}, {0x1234, 4, 0}}},
    {"PORT:2F8:3x", {{0x3F8, 4, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}}},
    {"PORT:3F8:100", {{0x3F8, 10, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}}},
    // Not a UART setting, or one the door refuses: the jumpers stay.
    {"PORT:F:1", kStandard},
    {"PORT:D:2", kStandard},
    {"PORT:F00:4", kStandard},  // the door reads an F first as the FOSSIL form
    {"PORT:3F8:16", kStandard},
    {"PORT:3F8", kStandard},
    {"PORT:3F8:4:0", kStandard},
    {"PORT:3F8:", kStandard},
    {"PORT::4", kStandard},
    {"PORT:3G8:4", kStandard},
    {"PORT:20:4", kStandard},  // the interrupt controller's ports
    {"COM:2F0:5", kStandard},
};

TEST(UartJumpers, ThePortSettingMovesTheCards) {
  for (const JumperCase& c : kJumpers) {
    SCOPED_TRACE(c.setting ? c.setting : "(none)");
    EXPECT_EQ(host::uart_jumpers(c.setting), c.uarts);
  }
}

}  // namespace
