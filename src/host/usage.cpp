#include "host/usage.h"

#include <cstring>

#include "host/report/stdout_print.h"

namespace host {
namespace {

constexpr char kUsage[] =
    "Usage: zidivozo CONFIG [PORT-SETTING]\n"
    "       zidivozo --attach PATH\n"
    "       zidivozo --serve SERVER.CONF | --who SERVER.CONF\n"
    "       zidivozo --scores [FORMAT] [TABLE]\n"
    "       zidivozo --help | -h | --version\n"
    "\n"
    "A bulletin-board door: the BBS starts it for one caller, and it plays the\n"
    "bomb-deduction game ZIDIVOZO! on the caller's line, with the screen mirrored\n"
    "on the sysop's terminal (80x25 or larger) and a status line on its last two\n"
    "rows. Run it from the folder that holds its files.\n"
    "\n"
    "  CONFIG          the game configuration file, four lines: the game's name,\n"
    "                  the path of the BBS drop file (PCBOARD.SYS, DOOR.SYS,\n"
    "                  DORINFOx.DEF, CALLINFO.BBS, GENERIC.SYS or DOOR32.SYS), the\n"
    "                  BBS's name, the sysop's name\n"
    "  PORT-SETTING    PORT:address:line for a UART at a hexadecimal address and\n"
    "                  interrupt line (PORT:2E8:5); PORT:F:n for the FOSSIL\n"
    "                  driver's port n-1 (PORT:F:1 is ZIDIVOZO_FOSSIL0); PORT:D:n\n"
    "                  for multiport port n (ZIDIVOZO_DIGIn). Without it, the COM\n"
    "                  port the drop file names\n"
    "  --attach PATH   shows in this terminal the screen of a run started with\n"
    "                  ZIDIVOZO_DISPLAY=unix:PATH, and sends it this keyboard's keys\n"
    "  --serve SERVER.CONF\n"
    "                  a door server: boards send their callers over rlogin (and\n"
    "                  callers without a board come on telnet or its web page),\n"
    "                  each caller plays on a node of its own, and all share one\n"
    "                  table. SERVER.CONF\n"
    "                  is a TOML file ([server] and [[board]] entries); SIGHUP reads\n"
    "                  the boards again, SIGTERM ends every node and the server\n"
    "  --who SERVER.CONF\n"
    "                  the server's nodes: node, caller, board, address, since\n"
    "  --scores [FORMAT] [TABLE]\n"
    "                  prints the table of the fastest players (TABLE, by default\n"
    "                  roravoro.scr here) as a board shows it: ans (code page 437\n"
    "                  with ANSI colour), asc (plain text), utf8 (ans in UTF-8, the\n"
    "                  default), pcb (@X codes), wwiv (heart codes), pipe (|NN\n"
    "                  codes) or json\n"
    "  --help, -h      this text\n"
    "  --version       the game's version and the build's\n"
    "\n"
    "Files, in the current folder:\n"
    "  roravoro.scr    the table of the fastest players\n"
    "  SCORES.ANS, SCORES.ASC\n"
    "                  the table as bulletins for the board to show (ANSI colour\n"
    "                  and plain text), beside the table where it really lies,\n"
    "                  made at the start when missing, rewritten with every record\n"

    "  doorbusy.fil    the busy lock, present while a caller plays; one left by a\n"
    "                  run gone from this machine is taken over by the next run\n"
    "  error.fil       what went wrong when the door showed \"DOOR FILE ERROR\"\n"
    "  A PCBOARD.SYS drop file is written back at the end of the run.\n"
    "\n"
    "Machine configuration, from the environment:\n"
    "  ZIDIVOZO_COM1 .. ZIDIVOZO_COM4\n"
    "                  the wire behind the UART of COM1..COM4\n"
    "                  (default /dev/ttyS0 .. /dev/ttyS3); unset, COM1's wire is\n"
    "                  the descriptor a DOOR32.SYS passes (fd:N, with ,telnet for\n"
    "                  its comm type 2), and door32 names it with options\n"
    "  ZIDIVOZO_FOSSIL0 .. ZIDIVOZO_FOSSIL9\n"
    "                  the wire behind FOSSIL port n; any of them set installs the\n"
    "                  FOSSIL driver (none by default)\n"
    "  ZIDIVOZO_DIGI0 .. ZIDIVOZO_DIGI9\n"
    "                  the wire behind multiport port n; any of them set installs\n"
    "                  the multiport driver (none by default)\n"
    "  ZIDIVOZO_UART   the UART on every COM port: 16550A (default), 16450, 8250\n"
    "  ZIDIVOZO_DISPLAY\n"
    "                  tty: the sysop's terminal is the local screen and keyboard;\n"
    "                  none: no local screen; unix:PATH: served on a Unix socket\n"
    "                  for zidivozo --attach PATH. Default tty when standard input\n"
    "                  and output are a terminal that no wire the run uses is (a\n"
    "                  local run uses none), else none\n"
    "  ZIDIVOZO_LOG    a file the run appends a line to for each of its events\n"
    "                  (start, caller, failures, end); nodes may share it\n"

    "  ZIDIVOZO_BULLETINS\n"
    "                  the folder SCORES.ANS and SCORES.ASC are kept in (by default\n"
    "                  the table's own); set empty, none are kept\n"
    "  COMSPEC         the shell the sysop's F5 runs (default $SHELL, else /bin/sh)\n"
    "\n"
    "Wires: a serial device (/dev/ttyS0, /dev/ttyUSB0), tcp:HOST:PORT (connect\n"
    "out), listen:HOST:PORT (wait for one caller), fd:N (an open socket, pty or\n"
    "pipe), stdio (read fd 0, write fd 1), door32 (COM1: the descriptor a\n"
    "DOOR32.SYS passes). \",telnet\" after tcp:, listen:, fd:N\n"
    "or stdio speaks telnet (a caller who reaches a pty through telnet needs\n"
    "stdio,telnet,utf8); \",utf8\" after any name turns the caller's code page 437\n"
    "into UTF-8 and back.\n"
    "\n"
    "Exit codes:\n"
    "  0  a normal end, or another player holds the door\n"
    "  1  a failure or a forced end; one line on standard error says why\n"
    "\n"
    "The manual page zidivozo(6) tells more.\n";

}  // namespace

Usage usage_asked(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return Usage::none;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return Usage::help;
  if (std::strcmp(argv[1], "--version") == 0) return Usage::version;
  return Usage::none;
}

std::string usage_text() {
  return kUsage;
}

std::string version_lines(const char* game_version, const char* build_version) {
  return std::string("ZIDIVOZO! ") + game_version + "\nbuild " + build_version + "\n" +
         "Copyright (c) 2026 the ZIDIVOZO! developers\n"
         "MIT License: free to use, copy, change and pass on, without any warranty.\n";
}

int usage_print(Usage what, const char* game_version, const char* build_version) {
  return print_to_stdout(what == Usage::help ? usage_text()
                                             : version_lines(game_version, build_version));
}

}  // namespace host
