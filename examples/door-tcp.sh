#!/bin/sh
# Door command for a BBS that listens on a local port for its door and joins the connection to
# its caller, with a drop file that puts the caller on COM1. Keep this script in the door's
# folder and give the BBS its path, with the port it listens on:
#
#     /bbs/doors/zidivozo/door-tcp.sh PORT [CONFIG]
#
# CONFIG, game.cfg by default, is the game configuration in that folder; its second line names
# the drop file. The folder holds the score table and the busy lock too: the user the BBS runs
# doors as must write there. The door's end of the connection is closed at the end of the run,
# which hands the caller back.
cd "$(dirname "$0")" || exit 1
port=${1:?usage: door-tcp.sh PORT [CONFIG]}

# ,telnet: the BBS passes the caller's telnet stream through; ,utf8: for UTF-8 callers. Leave
# out what your BBS does itself.
ZIDIVOZO_COM1=tcp:127.0.0.1:$port,telnet,utf8 exec zidivozo "${2:-game.cfg}"
