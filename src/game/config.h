// The game configuration file: four CR LF lines naming the game, the BBS drop file, the BBS and
// its sysop. Read once at start, before the door run is opened.
#pragma once

// The drop file's path is taken whole, up to the longest path the system takes (4096 bytes with
// its end): a BBS's node folders often lie deeper than the 59 characters DOS kept.
constexpr int kDropFilePathChars = 4095;

struct GameConfig {
  char game_name[60] = "";
  char drop_file_path[kDropFilePathChars + 1] = "";
  char bbs_name[36] = "";
  char sysop_name[36] = "";
};

extern GameConfig game_config;
// The drop file's path as the configuration file gives it, for the sysop's messages: door_open
// upper-cases drop_file_path in place.
extern char drop_file_as_written[sizeof GameConfig::drop_file_path];

// Fills game_config from the file; ends the program when it cannot be read.
void READ_GAME_CFG(const char* path);
