#!/bin/sh
# Door command for a BBS that listens on a local port for its door and joins the connection to
# its caller, with a drop file that puts the caller on COM1. Copy it, executable, into the door's
# folder and give the BBS its path, with the port it listens on:
#
#     install -m 0755 /usr/share/doc/zidivozo/examples/door-tcp.sh /bbs/doors/zidivozo/node1/
#     /bbs/doors/zidivozo/node1/door-tcp.sh PORT [CONFIG]
#
# (after make install, the samples are in PREFIX/share/doc/zidivozo/examples/). CONFIG,
# game.cfg by default, is the game configuration in that folder; its second line names the drop
# file. The folder holds the score table, the busy lock and the run log too: the user the BBS
# runs doors as must write there. The busy lock keeps a second caller out of its folder, so each
# node has a folder of its own (node1, node2, ...) with its own copy of this command and of
# game.cfg, and the nodes share one table through a link in each (ln -s ../roravoro.scr .).
#
# The door's end of the connection is closed at the end of the run, which hands the caller back.
cd "$(dirname "$0")" || exit 1
port=${1:?usage: door-tcp.sh PORT [CONFIG]}

# The program where make install or the package put it (they write its path here), so that the
# BBS's PATH need not hold it.
program=zidivozo
# A run log beside the door, unless ZIDIVOZO_LOG names another (the nodes may share one; set
# empty, there is none): it keeps the door's failures when standard error says nothing.
ZIDIVOZO_LOG=${ZIDIVOZO_LOG-$PWD/zidivozo.log}
export ZIDIVOZO_LOG

# ,telnet: the BBS passes the caller's telnet stream through; ,utf8: for UTF-8 callers. Leave
# out what your BBS does itself.
ZIDIVOZO_COM1=tcp:127.0.0.1:$port,telnet,utf8 exec "$program" "${2:-game.cfg}"
