#!/bin/sh
# Door command for a BBS that writes DOOR32.SYS (door32.sys) and starts its door with the
# caller's connection open as a descriptor, whose number is the file's second line (comm type 2,
# telnet, or 1, a plain line). Keep this script in the door's folder and give the BBS its path:
#
#     /bbs/doors/zidivozo/door-door32.sh [CONFIG]
#
# CONFIG, game.cfg by default, is the game configuration in that folder; its second line names
# the door32.sys the BBS writes, so each node may have one of its own (node1.cfg, ...). The
# folder holds the score table and the busy lock too: the user the BBS runs doors as must write
# there.
cd "$(dirname "$0")" || exit 1

# The drop file names the caller's line: a ZIDIVOZO_COM1 left in the environment would name
# another.
unset ZIDIVOZO_COM1
exec zidivozo "${1:-game.cfg}"
