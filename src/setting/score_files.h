// The names of the files the fastest-players table lives in, in the folder a door runs in: the
// door reads and writes the table there and keeps its bulletins beside it, and the door server
// links each node's table to the one in the server's folder, where the bulletins stand too.
#pragma once

inline constexpr char kScoreFile[] = "roravoro.scr";
inline constexpr char kBulletinAnsi[] = "SCORES.ANS";
inline constexpr char kBulletinPlain[] = "SCORES.ASC";
