#!/bin/sh
# Door command for a BBS that runs native doors: it starts the command with the caller's
# terminal (a pseudo-terminal) on standard input and output, and writes a DOOR.SYS (or another
# drop file) that puts the caller on COM1. Keep this script in the door's folder and give the
# BBS its path:
#
#     /bbs/doors/zidivozo/door-stdio.sh [CONFIG]
#
# CONFIG, game.cfg by default, is the game configuration in that folder; its second line names
# the drop file, so each node may have one of its own (node1.cfg, node2.cfg, ...). The folder
# holds the score table and the busy lock too: the user the BBS runs doors as must write there.
cd "$(dirname "$0")" || exit 1

# The caller reaches the terminal through telnet (the BBS, a telnet server or socat passes the
# stream through): ,telnet puts the caller's client in character mode, without which the board
# is unreadable, and ,utf8 serves a UTF-8 terminal. A BBS that speaks telnet itself and passes
# on the caller's own bytes takes ZIDIVOZO_COM1=stdio (with ,utf8 for a UTF-8 caller).
ZIDIVOZO_COM1=stdio,telnet,utf8 exec zidivozo "${1:-game.cfg}"
