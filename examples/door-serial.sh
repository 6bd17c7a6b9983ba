#!/bin/sh
# Door command for a BBS on a serial line with a modem: the BBS has answered the call on DEVICE
# and writes a drop file that puts the caller on COM1 at the connect speed. Copy it, executable,
# into the door's folder and give the BBS its path, with the node's device:
#
#     install -m 0755 /usr/share/doc/zidivozo/examples/door-serial.sh /bbs/doors/zidivozo/node1/
#     /bbs/doors/zidivozo/node1/door-serial.sh DEVICE [CONFIG]
#
# (after make install, the samples are in PREFIX/share/doc/zidivozo/examples/). CONFIG,
# game.cfg by default, is the game configuration in that folder; its second line names the drop
# file. The folder holds the score table, the busy lock and the run log too: the user the BBS
# runs doors as must write there. The busy lock keeps a second caller out of its folder, so each
# node has a folder of its own (node1, node2, ...) with its own copy of this command and of
# game.cfg, and the nodes share one table through a link in each (ln -s ../roravoro.scr .).
#
# The device is used at the speed and character format the BBS left it in. It must have its
# modem lines, carrier detect above all: a caller's hang-up is the carrier going down, and the
# door's hang-up lowers DTR. A device without them (a pseudo-terminal, a line behind a serial
# server) never shows a hang-up; give the door a socket instead (door-tcp.sh).
cd "$(dirname "$0")" || exit 1
device=${1:?usage: door-serial.sh DEVICE [CONFIG]}

# The program where make install or the package put it (they write its path here), so that the
# BBS's PATH need not hold it.
program=zidivozo
# A run log beside the door, unless ZIDIVOZO_LOG names another (the nodes may share one; set
# empty, there is none): it keeps the door's failures when standard error says nothing.
ZIDIVOZO_LOG=${ZIDIVOZO_LOG-$PWD/zidivozo.log}
export ZIDIVOZO_LOG

ZIDIVOZO_COM1=$device exec "$program" "${2:-game.cfg}"
