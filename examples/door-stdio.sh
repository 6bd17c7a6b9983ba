#!/bin/sh
# Door command for a BBS that runs native doors: it starts the command with the caller's
# terminal (a pseudo-terminal) on standard input and output, and writes a DOOR.SYS (or another
# drop file) that puts the caller on COM1. Copy it, executable, into the door's folder and give
# the BBS its path:
#
#     install -m 0755 /usr/share/doc/zidivozo/examples/door-stdio.sh /bbs/doors/zidivozo/node1/
#     /bbs/doors/zidivozo/node1/door-stdio.sh [CONFIG]
#
# (after make install, the samples are in PREFIX/share/doc/zidivozo/examples/). CONFIG,
# game.cfg by default, is the game configuration in that folder; its second line names the drop
# file. The folder holds the score table, the busy lock and the run log too: the user the BBS
# runs doors as must write there. The busy lock keeps a second caller out of its folder, so each
# node has a folder of its own (node1, node2, ...) with its own copy of this command and of
# game.cfg, and the nodes share one table through a link in each (ln -s ../roravoro.scr .).
cd "$(dirname "$0")" || exit 1

# The program where make install or the package put it (they write its path here), so that the
# BBS's PATH need not hold it.
program=zidivozo
# A run log beside the door, unless ZIDIVOZO_LOG names another (the nodes may share one; set
# empty, there is none): it keeps the door's failures when standard error says nothing.
ZIDIVOZO_LOG=${ZIDIVOZO_LOG-$PWD/zidivozo.log}
export ZIDIVOZO_LOG

# The caller reaches the terminal through telnet (the BBS, a telnet server or socat passes the
# stream through): ,telnet puts the caller's client in character mode, without which the board
# is unreadable, and ,utf8 serves a UTF-8 terminal. A BBS that speaks telnet itself and passes
# on the caller's own bytes takes ZIDIVOZO_COM1=stdio (with ,utf8 for a UTF-8 caller).
ZIDIVOZO_COM1=stdio,telnet,utf8 exec "$program" "${1:-game.cfg}"
