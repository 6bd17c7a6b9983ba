// The name of the fastest-players table in the folder a door runs in: the door reads and writes
// it there, and the door server links each node's to the one table in the server's folder.
#pragma once

inline constexpr char kScoreFile[] = "roravoro.scr";
