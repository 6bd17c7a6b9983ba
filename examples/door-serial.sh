#!/bin/sh
# Door command for a BBS on a serial line with a modem: the BBS has answered the call on DEVICE
# and writes a drop file that puts the caller on COM1 at the connect speed. Keep this script in
# the door's folder and give the BBS its path, with the node's device:
#
#     /bbs/doors/zidivozo/door-serial.sh DEVICE [CONFIG]
#
# CONFIG, game.cfg by default, is the game configuration in that folder; its second line names
# the drop file. The folder holds the score table and the busy lock too: the user the BBS runs
# doors as must write there.
#
# The device is used at the speed and character format the BBS left it in. It must have its
# modem lines, carrier detect above all: a caller's hang-up is the carrier going down, and the
# door's hang-up lowers DTR. A device without them (a pseudo-terminal, a line behind a serial
# server) never shows a hang-up; give the door a socket instead (door-tcp.sh).
cd "$(dirname "$0")" || exit 1
device=${1:?usage: door-serial.sh DEVICE [CONFIG]}

ZIDIVOZO_COM1=$device exec zidivozo "${2:-game.cfg}"
