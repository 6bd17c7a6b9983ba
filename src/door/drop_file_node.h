// The node a drop file names. A board of many nodes numbers them past 999, where the status line
// has three characters for the node: the number is kept whole for the run's log and the busy
// lock's record, and shortened for the status line.
#pragma once

// node_whole_text becomes the node as the drop file writes it (its first 15 characters), and
// node_text what the status line shows of it: the same when it has three characters or fewer;
// for a number of four or five digits its thousands, as 1K0 for 1000 to 1099 and 65K for 65000
// to 65535, which no node below 1000 shows; otherwise its first three characters.
void door_set_node(const char* whole);
