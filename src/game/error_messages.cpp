#include "game/error_messages.h"

const char* error_message(int16_t code) {
  switch (code) {
    case 1:
      return "Cannot read game configuration file from READ_GAME_CFG function in MAIN\r\n";
    case 2:
      return "File Read Error\r\n";
    case 3:
      return "File Write Error\r\n";
    case 101:
      return "Unable to open BBS system file\r\n(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or "
             "CALLINFO.BBS)\r\n";
    case 102:
      return "Problem reading BBS system file\r\n(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or "
             "CALLINFO.BBS)\r\n";
    case 103:
      return "Unrecognized BBS file type\r\n";
    case 107:
      return "PORT command syntax error\r\n";
    case 108:
      return "Fossil driver specified but no Fossil driver installed or\r\nDigiboard driver not "
             "installed\r\n";
    case 109:
      return "Memory allocation problem\r\n";
    case 110:
      return "Cannot find BBS system file.  Check game configuration file\r\nfor proper path and "
             "filename.\r\n";
    default:
      return "Undefined File Error\r\n";
  }
}

std::string error_message_line(int16_t code) {
  std::string s;
  for (const char* p = error_message(code); *p; ++p) {
    if (*p == '\r') continue;
    s += *p == '\n' ? ' ' : *p;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
