"""The door server's web page in a real browser: headless Chromium on loopback.

The page loads, a name is typed, the title and the board appear; after scripted moves the
terminal's 2,000 cells (glyph, foreground, background) equal those a telnet caller's screen shows
for the same moves; a game won in the browser is listed by the table page; a closed tab frees its
node.

    python3 web_page_test.py BINARY [unittest arguments]

BINARY is the door's build on the fast clock, as the whole-program tests run it: its doors' pauses
pass twenty times as fast.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

BINARY = None

# What a stock telnet client answers the door's offers with (DO ECHO, DO SGA, WILL BINARY,
# DO BINARY, WILL SGA): after it, the client is in character mode.
TELNET_ANSWERS = b"\xff\xfd\x01\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03"

# The terminal's cells, row by row: glyph, the colour's mode and number for the foreground and
# the background, and bold (which the door's bright colours are).
CELLS_JS = """
const term = arguments[0] === 'page' ? window.doorTerminal : window.telnetTerminal;
const buffer = term.buffer.active;
const rows = [];
for (let y = 0; y < term.rows; y++) {
  const line = buffer.getLine(buffer.viewportY + y);
  const row = [];
  for (let x = 0; x < term.cols; x++) {
    const c = line.getCell(x);
    row.push([c.getChars() || ' ', c.getFgColorMode(), c.getFgColor(), c.getBgColorMode(),
              c.getBgColor(), c.isBold() ? 1 : 0]);
  }
  rows.push(row);
}
return rows;
"""

TEXT_JS = """
const term = window.doorTerminal;
if (!term) return '';
const buffer = term.buffer.active;
let text = '';
for (let y = 0; y < term.rows; y++)
  text += buffer.getLine(buffer.viewportY + y).translateToString(false) + '\\n';
return text;
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, timeout=30.0, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)


def bombs_of(seed):
    """The squares the door's generator puts the eight bombs on for a seed."""
    state = seed & 0xFFFF
    bombs = []
    for _ in range(8):
        state = (state * 22695477 + 1) & 0xFFFFFFFF
        square = 64 * ((state >> 16) & 32767) // 32768
        while square in bombs:
            square = (square + 1) % 64
        bombs.append(square)
    return bombs


class DoorServer:
    def __init__(self, nodes=4, proxies="", real_clock=False):
        self.dir = tempfile.mkdtemp(prefix="web-page-")
        self.log = os.path.join(self.dir, "server.log")
        self.web_port, self.telnet_port, self.rlogin_port = free_port(), free_port(), free_port()
        conf = os.path.join(self.dir, "server.conf")
        with open(conf, "w") as f:
            f.write(
                "[server]\n"
                f'rlogin = "127.0.0.1:{self.rlogin_port}"\n'
                f'telnet = "127.0.0.1:{self.telnet_port}"\n'
                f'web = "127.0.0.1:{self.web_port}"\n'
                f"nodes = {nodes}\n"
                f'folder = "{self.dir}/doors"\n'
                f'log = "{self.log}"\n'
                "per_address = 16\n"
                + (f"proxies = [{proxies}]\n" if proxies else ""))
        # FAST_CLOCK_RATE=1: the doors on real time.
        env = dict(os.environ, FAST_CLOCK_RATE="1") if real_clock else None
        self.process = subprocess.Popen([BINARY, "--serve", conf], stdin=subprocess.DEVNULL,
                                        env=env)
        wait_for("the server to listen", lambda: "listening" in self.log_text(), 20)

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.web_port}{path}"

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class TelnetCaller:
    """A telnet caller whose screen is the bytes the door sent it, its telnet commands taken out."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.socket.settimeout(0.05)
        self.data = bytearray()
        self.raw = bytearray()
        self.socket.sendall(TELNET_ANSWERS)

    def read(self):
        try:
            chunk = self.socket.recv(65536)
        except socket.timeout:
            return
        self.raw += chunk
        self.data = strip_telnet(self.raw)

    def wait_text(self, text, timeout=30.0):
        def seen():
            self.read()
            return text.encode("utf-8") in self.data
        wait_for(f"{text!r} on the telnet caller's line", seen, timeout, 0)

    def send(self, text):
        self.socket.sendall(text.encode("ascii"))

    def close(self):
        self.socket.close()


def strip_telnet(raw):
    out, i = bytearray(), 0
    while i < len(raw):
        b = raw[i]
        if b != 0xFF:
            out.append(b)
            i += 1
        elif i + 1 < len(raw) and raw[i + 1] == 0xFF:
            out.append(0xFF)
            i += 2
        elif i + 1 < len(raw) and raw[i + 1] in (0xFB, 0xFC, 0xFD, 0xFE):
            i += 3
        elif i + 1 < len(raw) and raw[i + 1] == 0xFA:
            end = raw.find(b"\xff\xf0", i)
            i = len(raw) if end < 0 else end + 2
        else:
            i += 2
    return out


def chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="web-page-chromium-")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1200,900"):
        options.add_argument(flag)
    # Chromium's own sandbox cannot start as root.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(30)
    return driver, profile


class WebPage(unittest.TestCase):
    def setUp(self):
        self.server = DoorServer()
        self.driver, self.profile = chromium()

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        self.server.stop()

    def screen(self):
        return self.driver.execute_script(TEXT_JS)

    def wait_screen(self, text, timeout=30.0):
        try:
            return wait_for(f"{text!r} on the page's terminal", lambda: text in self.screen(),
                            timeout)
        except AssertionError as e:
            raise AssertionError(f"{e}; the screen:\n{self.screen()}") from None

    def wait_screen_times(self, text, timeout):
        """When the text was last not on the screen, and when it was first seen."""
        absent = time.time()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            looked = time.time()
            if text in self.screen():
                return absent, time.time()
            absent = looked
        raise AssertionError(f"timed out waiting for {text!r} on the page's terminal")

    def type(self, text):
        box = self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        box.send_keys(text)

    def call(self, name):
        self.driver.get(self.server.url("/"))
        self.wait_screen("Your name for the table")
        self.type(name + Keys.ENTER)
        self.wait_screen("p r e s e n t s")
        self.wait_screen("PRESS ANY KEY TO START", 60)

    def telnet_cells(self, telnet):
        """The telnet caller's screen: its bytes so far, drawn by a terminal like the page's."""
        self.driver.execute_script(
            "window.telnetTerminal = new Terminal({cols: 80, rows: 25, scrollback: 0});"
            "window.telnetTerminal.write(new Uint8Array(arguments[0]), arguments[1]);",
            list(telnet.data), None)
        self.driver.execute_async_script(
            "window.telnetTerminal.write('', arguments[arguments.length - 1]);")
        return self.driver.execute_script(CELLS_JS, "telnet")

    def test_the_board_shows_cell_for_cell_as_a_telnet_callers(self):
        telnet = TelnetCaller(self.server.telnet_port)
        telnet.wait_text("Your name for the table")
        telnet.send("Bo\r\n")
        telnet.wait_text("PRESS ANY KEY TO START", 60)
        self.call("Al")
        # Marks and a mark taken back again show the same whatever the bombs' places.
        moves = [" ", "A1X", "B2?", "C3X", "H8?", "C3*", "D5X"]
        for move in moves:
            telnet.send(move)
            self.type(move)
            if move == " ":
                telnet.wait_text("ENTER ROW LETTER")
                self.wait_screen("ENTER ROW LETTER")
        # The last move's mark, on D5 (row 9, columns 41 to 43), is the last thing each door
        # draws: once both screens show it, both have drawn every move.
        def last_mark(cells):
            return "".join(cell[0] for cell in cells[8][40:43]) == " X "

        def telnet_done():
            telnet.read()
            return last_mark(self.telnet_cells(telnet))

        try:
            wait_for("the last mark on the telnet caller's screen", telnet_done)
        except AssertionError as e:
            raise AssertionError(f"{e}; its bytes:\n{bytes(telnet.data)!r}") from None
        try:
            wait_for("the last mark on the page",
                     lambda: last_mark(self.driver.execute_script(CELLS_JS, "page")))
        except AssertionError as e:
            raise AssertionError(f"{e}; the screen:\n{self.screen()}") from None
        page = self.driver.execute_script(CELLS_JS, "page")
        reference = self.driver.execute_script(CELLS_JS, "telnet")
        self.assertEqual(len(page) * len(page[0]), 2000)
        differing = [(y + 1, x + 1, page[y][x], reference[y][x])
                     for y in range(25) for x in range(80) if page[y][x] != reference[y][x]]
        self.assertEqual(differing, [], "cells (row, column, page, telnet) that differ")
        # The board's box characters and its colours are the door's, not blanks or defaults.
        glyphs = "".join(cell[0] for row in page for cell in row)
        for box in "╔═╦╗║╠╬╣":
            self.assertIn(box, glyphs)
        self.assertTrue(any(cell[1] != 0 for row in page for cell in row), "no colour at all")
        telnet.close()

    def test_a_game_won_in_the_browser_is_on_the_table_page(self):
        """Played with the field for a phone's keyboard; the table page then lists it."""
        # On real time: the bombs' places are worked out from the wall clock's second.
        self.server.stop()
        self.server = DoorServer(real_clock=True)
        # The door seeds its bombs with the second it draws the start prompt in (a moment
        # before the prompt shows): a prompt seen well within the second it was last not there
        # in tells which. Otherwise the caller hangs up and calls again.
        for _ in range(5):
            self.driver.get(self.server.url("/"))
            self.wait_screen("Your name for the table")
            self.type("Winner" + Keys.ENTER)
            absent, seen = self.wait_screen_times("PRESS ANY KEY TO START", 60)
            if int(absent - 0.1) == int(seen):
                break
        seed = int(seen)
        self.type(" ")
        self.wait_screen("ENTER ROW LETTER")
        # The moves as a phone's on-screen keyboard types them, into the field under the screen.
        keys = self.driver.find_element(By.ID, "keys")
        for square in bombs_of(seed):
            keys.send_keys("abcdefgh"[square // 8] + "12345678"[square % 8] + "x")
        self.wait_screen("ARE YOU READY")
        keys.send_keys("y")
        self.wait_screen("CONGRATULATIONS")
        self.driver.switch_to.new_window("tab")
        self.driver.get(self.server.url("/scores"))
        wait_for("the table's rows", lambda: self.driver.find_elements(By.CSS_SELECTOR, "td"))
        names = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "td.name")]
        self.assertIn("Winner [LAN]", names)

    def test_a_closed_tab_is_a_hang_up_that_frees_the_node(self):
        self.call("Leaver")
        self.assertIn("node 1 given to Leaver [LAN]", self.server.log_text())
        # Another tab keeps the browser open while the caller's own closes.
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        other = self.driver.current_window_handle
        self.driver.switch_to.window(first)
        self.driver.close()
        self.driver.switch_to.window(other)
        wait_for("the node to be freed",
                 lambda: "node 1 freed: Leaver [LAN]" in self.server.log_text(), 60)
        self.assertIn("the caller's carrier was lost", self.server.log_text())
        who = subprocess.run([BINARY, "--who", os.path.join(self.server.dir, "server.conf")],
                             capture_output=True, text=True)
        self.assertNotIn("Leaver", who.stdout)

    def test_a_websocket_with_or_without_the_binary_sub_protocol_is_asked_a_name(self):
        self.driver.get(self.server.url("/"))
        self.wait_screen("Your name for the table")
        for protocols in ([], ["binary"], ["base64", "binary"]):
            prompt = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const ws = new WebSocket('ws://' + location.host + '/ws', arguments[0]);
                ws.binaryType = 'arraybuffer';
                ws.onmessage = (e) => { done(new TextDecoder().decode(e.data)); ws.close(); };
                ws.onerror = () => done('refused');
            """, protocols)
            self.assertIn("Your name for the table", prompt, protocols)


def websocket_call(port, preamble=b"", headers=""):
    """A WebSocket caller by hand: a proxy's preamble, then the handshake."""
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.sendall(preamble + (
        "GET /ws HTTP/1.1\r\nHost: door\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        + headers + "\r\n").encode("ascii"))
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = s.recv(4096)
        if not chunk:
            raise AssertionError("the handshake was refused")
        answer += chunk
    if not answer.startswith(b"HTTP/1.1 101"):
        raise AssertionError("no WebSocket: " + answer.decode("latin-1"))
    return s, answer.split(b"\r\n\r\n", 1)[1]


def websocket_send(s, data):
    mask = os.urandom(4)
    s.sendall(bytes([0x82, 0x80 | len(data)]) + mask +
              bytes(b ^ mask[i % 4] for i, b in enumerate(data)))


class Forwarding(unittest.TestCase):
    """Whose address a web caller's node is: a listed proxy's word (a PROXY header or
    X-Forwarded-For) is believed, anyone else's is not."""

    def test_only_a_listed_proxy_names_the_caller(self):
        cases = [
            # proxies listed, what the connection starts with, its headers, the node's address
            ('"127.0.0.1"', b"", "X-Forwarded-For: 10.1.1.1, 203.0.113.9\r\n", "203.0.113.9"),
            ('"127.0.0.1"', b"PROXY TCP4 198.51.100.4 127.0.0.1 4000 80\r\n", "",
             "198.51.100.4"),
            ('"127.0.0.1"', b"", "", "127.0.0.1"),
            ('"192.0.2.1"', b"", "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.1"),
            ("", b"", "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.1"),
        ]
        for proxies, preamble, headers, address in cases:
            with self.subTest(proxies=proxies, preamble=preamble, headers=headers):
                server = DoorServer(proxies=proxies)
                try:
                    s, _ = websocket_call(server.web_port, preamble, headers)
                    websocket_send(s, b"Ada\r")
                    wait_for("a node", lambda: "node 1 given to" in server.log_text(), 60)
                    self.assertIn(f"node 1 given to Ada [LAN] from {address},",
                                  server.log_text())
                    s.close()
                finally:
                    server.stop()


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
