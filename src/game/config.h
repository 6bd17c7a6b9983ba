// The game configuration file: four CR LF lines naming the game, the BBS drop file, the BBS and
// its sysop. Read once at start, before the door run is opened.
#pragma once

struct GameConfig {
  char game_name[60] = "";
  char drop_file_path[60] = "";
  char bbs_name[36] = "";
  char sysop_name[36] = "";
};

extern GameConfig game_config;

// Fills game_config from the file; ends the program when it cannot be read.
void READ_GAME_CFG(const char* path);
