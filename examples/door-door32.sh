#!/bin/sh
# Door command for a BBS that writes DOOR32.SYS (door32.sys) and starts its door with the
# caller's connection open as a descriptor, whose number is the file's second line (comm type 2,
# telnet, or 1, a plain line). Copy it, executable, into the door's folder and give the BBS its
# path:
#
#     install -m 0755 /usr/share/doc/zidivozo/examples/door-door32.sh /bbs/doors/zidivozo/node1/
#     /bbs/doors/zidivozo/node1/door-door32.sh [CONFIG]
#
# (after make install, the samples are in PREFIX/share/doc/zidivozo/examples/). CONFIG,
# game.cfg by default, is the game configuration in that folder; its second line names the
# door32.sys the BBS writes for the node. The folder holds the score table, the busy lock and
# the run log too: the user the BBS runs doors as must write there. The busy lock keeps a second
# caller out of its folder, so each node has a folder of its own (node1, node2, ...) with its own
# copy of this command and of game.cfg, and the nodes share one table through a link in each
# (ln -s ../roravoro.scr .).
cd "$(dirname "$0")" || exit 1

# The program where make install or the package put it (they write its path here), so that the
# BBS's PATH need not hold it.
program=zidivozo
# A run log beside the door, unless ZIDIVOZO_LOG names another (the nodes may share one; set
# empty, there is none): it keeps the door's failures when standard error says nothing.
ZIDIVOZO_LOG=${ZIDIVOZO_LOG-$PWD/zidivozo.log}
export ZIDIVOZO_LOG

# The drop file names the caller's line: a ZIDIVOZO_COM1 left in the environment would name
# another. Only door32 is kept, the descriptor the file names with options of the sysop's
# (ZIDIVOZO_COM1=door32,utf8 for callers with UTF-8 terminals).
case ${ZIDIVOZO_COM1-} in
  door32 | door32,*) export ZIDIVOZO_COM1 ;;
  *) unset ZIDIVOZO_COM1 ;;
esac
exec "$program" "${1:-game.cfg}"
