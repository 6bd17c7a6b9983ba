// The door's screen in the browser: an 80x25 terminal on the server's WebSocket. The door sends
// code page 437 as UTF-8 in its ANSI colours; xterm.js draws the box characters itself, so the
// lines join without gaps whatever the font.
"use strict";

(function () {
  const state = document.getElementById("state");
  const keys = document.getElementById("keys");

  // The door's colours as a PC's colour card shows them.
  const theme = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55",
    brightYellow: "#ffff55", brightBlue: "#5555ff", brightMagenta: "#ff55ff",
    brightCyan: "#55ffff", brightWhite: "#ffffff",
  };
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme: theme,
    fontFamily: '"Door", "DejaVu Sans Mono", monospace', fontSize: 16,
    customGlyphs: true, drawBoldTextInBrightColors: true, convertEol: false,
  });
  term.loadAddon(new CanvasAddon.CanvasAddon());
  term.open(document.getElementById("screen"));
  window.doorTerminal = term;  // for the page's own tests

  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(scheme + "//" + location.host + "/ws", ["binary"]);
  socket.binaryType = "arraybuffer";
  const encoder = new TextEncoder();
  let written = 0;  // bytes of the door's written into the terminal, for the tests

  function send(text) {
    if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(text));
  }

  socket.onopen = function () {
    state.textContent = "Connected.";
    term.focus();
  };
  socket.onmessage = function (event) {
    const bytes = new Uint8Array(event.data);
    term.write(bytes, function () {
      written += bytes.length;
      window.doorBytesShown = written;
    });
  };
  socket.onclose = function () {
    state.textContent = "The line is closed. Reload the page to call again.";
    window.doorClosed = true;
  };
  socket.onerror = function () {
    state.textContent = "The door server cannot be reached.";
  };

  term.onData(send);
  // The on-screen keyboard: whatever is typed goes as it is typed, Enter as a CR.
  keys.addEventListener("input", function () {
    send(keys.value);
    keys.value = "";
  });
  keys.addEventListener("keydown", function (event) {
    if (event.key === "Enter") {
      send("\r");
      event.preventDefault();
    } else if (event.key === "Backspace" && keys.value === "") {
      send("\b");
      event.preventDefault();
    }
  });
})();
