"""The door server's web page in a real browser: headless Chromium on loopback.

The page loads, a name is typed, the title and the board appear; after scripted moves the
terminal's 2,000 cells (glyph, foreground, background) equal those a telnet caller's screen shows
for the same moves; a game won in the browser is listed by the table page, which shows every name
as text; a closed tab frees its node. By hand, on the page's HTTP and WebSocket: whom a listed
proxy's requests count against, the table's JSON when the table cannot be read, and the UTF-8 a
web caller takes where telnet callers take code page 437.

    python3 web_page_test.py BINARY [unittest arguments]

BINARY is the door's build on the fast clock, as the whole-program tests run it: its doors' pauses
pass twenty times as fast.
"""

import fcntl
import os
import shutil
import signal
import socket
import struct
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


def loopback_listener():
    """A listening socket on loopback, on a port the system chose."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(64)
    return s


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


# The servers the running test has started, to show what each said when the test fails.
STARTED = []


class DoorServer:
    # The listeners' kinds, as their sockets are handed over from descriptor 3 on.
    KINDS = ("rlogin", "telnet", "web")

    def __init__(self, nodes=4, proxies="", per_address=16, keys="", real_clock=False):
        self.dir = tempfile.mkdtemp(prefix="web-page-")
        self.log = os.path.join(self.dir, "server.log")
        self.said, self.stopped = "", False
        # The listeners are bound here and handed to the server as a service manager hands them
        # over: their ports are known before it starts, and nobody else can take them meanwhile.
        listeners = [loopback_listener() for _ in self.KINDS]
        self.rlogin_port, self.telnet_port, self.web_port = (
            listener.getsockname()[1] for listener in listeners)
        conf = os.path.join(self.dir, "server.conf")
        with open(conf, "w") as f:
            f.write(
                "[server]\n"
                f"nodes = {nodes}\n"
                f'folder = "{self.dir}/doors"\n'
                f'log = "{self.log}"\n'
                f"per_address = {per_address}\n"
                + (f"proxies = [{proxies}]\n" if proxies else "")
                + keys)
        # Above the three descriptors the server takes them on, so none is overwritten there.
        above = [fcntl.fcntl(listener.fileno(), fcntl.F_DUPFD_CLOEXEC, 10)
                 for listener in listeners]

        def hand_over():
            for k, fd in enumerate(above):
                os.dup2(fd, 3 + k)

        env = dict(os.environ, LISTEN_FDS=str(len(above)), LISTEN_FDNAMES=":".join(self.KINDS))
        if real_clock:
            env["FAST_CLOCK_RATE"] = "1"  # the doors on real time
        self.process = subprocess.Popen(
            ["/bin/sh", "-c", 'LISTEN_PID=$$ exec "$0" "$@"', BINARY, "--serve", conf],
            stdin=subprocess.DEVNULL, env=env, close_fds=False, preexec_fn=hand_over)
        for fd in above:
            os.close(fd)
        for listener in listeners:
            listener.close()
        STARTED.append(self)
        try:
            wait_for("the server to listen",
                     lambda: "listening" in self.log_text() or self.process.poll() is not None,
                     60)
            if self.process.poll() is not None:
                raise AssertionError("the server ended before it listened")
        except AssertionError:
            self.stop()
            raise

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.web_port}{path}"

    def stop(self):
        if self.stopped:
            return
        self.stopped = True
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.said = self.log_text()
        shutil.rmtree(self.dir, ignore_errors=True)

    def report(self):
        """What the server said and how it ended, for a test that failed."""
        said = self.said if self.stopped else self.log_text()
        status = self.process.poll()
        ended = "still running" if status is None else f"exit status {status}"
        return f"--- the server ({ended}) said:\n{said}--- (end of the server's log)\n"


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


def score_table(rows):
    """The door's score file: row k from rows[k] (name, minutes, seconds, ...), else empty."""
    table = b""
    for k in range(1, 9):
        name, minutes, seconds = rows[k][:3] if k in rows else ("NONE", 0, 0)
        table += struct.pack("<37shhh", name.encode("cp437"), minutes, seconds,
                             k if k in rows else 0)
    return table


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

    def test_the_table_page_shows_names_as_text_and_seconds_in_two_digits(self):
        # bombs: name, minutes, seconds, the time cell; the other rows are empty
        rows = {
            1: ("<b>x</b>", 1, 7, "1:07"),
            2: ("<img src=x onerror=window.xss=1>", 12, 30, "12:30"),
            8: ("Al & Bo", 0, 0, "0:00"),
        }
        with open(os.path.join(self.server.dir, "doors", "roravoro.scr"), "wb") as f:
            f.write(score_table(rows))
        self.driver.get(self.server.url("/scores"))
        wait_for("the table's rows", lambda: len(self.driver.find_elements(By.CSS_SELECTOR, "td")))
        shown = self.driver.execute_script("""
            return [...document.querySelectorAll('#table tbody tr')].map(tr =>
                [...tr.cells].map(td => [td.className, td.textContent, td.children.length]));
        """)
        self.maxDiff = None
        expected = [[["bombs", str(k), 0], ["name", rows[k][0] if k in rows else "NONE", 0],
                     ["time", rows[k][3] if k in rows else "", 0]] for k in range(1, 9)]
        self.assertEqual(shown, expected)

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


class Origins(unittest.TestCase):
    """Which pages may open the terminal's WebSocket: any, or those origins lists."""

    def test_only_a_listed_page_opens_the_websocket(self):
        cases = [
            # origins, the request's Origin header, whether the WebSocket opens
            ("", "Origin: https://anywhere.example\r\n", True),
            ('origins = ["https://bbs.example"]\n', "Origin: https://bbs.example\r\n", True),
            ('origins = ["https://bbs.example"]\n', "Origin: HTTPS://BBS.example\r\n", True),
            ('origins = ["https://bbs.example"]\n', "Origin: https://evil.example\r\n", False),
            ('origins = ["https://bbs.example"]\n', "", False),
        ]
        for keys, header, opens in cases:
            with self.subTest(keys=keys, header=header):
                server = DoorServer(keys=keys)
                try:
                    if opens:
                        s, _ = websocket_call(server.web_port, headers=header)
                        s.close()
                    else:
                        with self.assertRaises(AssertionError):
                            websocket_call(server.web_port, headers=header)
                        wait_for("the refusal in the log",
                                 lambda: "which origins does not list" in server.log_text(), 10)
                finally:
                    server.stop()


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


def http_get(port, path, headers="", preamble=b""):
    """One request on a connection of its own: the answer's status, headers and body, or None
    when the connection was closed unanswered."""
    answer = b""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(preamble + (f"GET {path} HTTP/1.1\r\nHost: door\r\nConnection: close\r\n"
                              + headers + "\r\n").encode("ascii"))
        try:
            while chunk := s.recv(65536):
                answer += chunk
        except ConnectionResetError:
            pass
    if not answer:
        return None
    head, _, body = answer.partition(b"\r\n\r\n")
    return int(head.split()[1]), head.decode("latin-1"), body


def websocket_until(s, data, wanted, timeout=60.0):
    """The payload of the server's frames (`data` came with the handshake), read until it holds
    `wanted`."""
    raw, payload = bytearray(data), bytearray()
    end = time.monotonic() + timeout
    while True:
        while len(raw) >= 2:
            size, at = raw[1] & 0x7F, 2
            if size >= 126:
                at = 4 if size == 126 else 10
                if len(raw) < at:
                    break
                size = int.from_bytes(raw[2:at], "big")
            if len(raw) < at + size:
                break
            payload += raw[at:at + size]
            del raw[:at + size]
        if wanted in payload:
            return bytes(payload)
        left = end - time.monotonic()
        if left <= 0:
            raise AssertionError(f"timed out waiting for {wanted!r}; the door sent {payload!r}")
        s.settimeout(left)
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            raise AssertionError(f"the line closed before {wanted!r}; the door sent {payload!r}")
        raw += chunk


class ProxyCounts(unittest.TestCase):
    """A request a listed proxy names a caller for counts against that caller, and against the
    proxy no longer."""

    def test_the_proxys_own_connections_are_heard_after_the_callers_it_named(self):
        server = DoorServer(proxies='"127.0.0.1"', per_address=2)
        try:
            for caller in range(1, 5):
                answer = http_get(server.web_port, "/",
                                  f"X-Forwarded-For: 203.0.113.{caller}\r\n")
                self.assertEqual(answer and answer[0], 200, f"caller {caller}")
            # A health check: the proxy's own connection, so said by its PROXY header.
            answer = http_get(server.web_port, "/", preamble=b"PROXY UNKNOWN\r\n")
            self.assertEqual(answer and answer[0], 200, "the proxy's own connection")
        finally:
            server.stop()

    def test_a_named_caller_holds_per_address_connections_and_no_more(self):
        server = DoorServer(proxies='"127.0.0.1"', per_address=2)
        named = "X-Forwarded-For: 203.0.113.9\r\n"
        try:
            held = [websocket_call(server.web_port, headers=named)[0] for _ in range(2)]
            answer = http_get(server.web_port, "/", named)
            self.assertIsNone(answer and answer[0], "a third connection from 203.0.113.9")
            self.assertIn("closed 203.0.113.9 through the proxy 127.0.0.1: 2 connections",
                          server.log_text())
            answer = http_get(server.web_port, "/", "X-Forwarded-For: 203.0.113.10\r\n")
            self.assertEqual(answer and answer[0], 200, "another caller through the proxy")
            held[0].close()
            wait_for("a connection from 203.0.113.9 heard again",
                     lambda: http_get(server.web_port, "/", named))
            held[1].close()
        finally:
            server.stop()


class TableJson(unittest.TestCase):
    def test_a_table_that_cannot_be_read_is_unavailable_and_its_path_unsaid(self):
        server = DoorServer()
        try:
            table = os.path.join(server.dir, "doors", "roravoro.scr")
            with open(table, "wb") as f:
                f.write(b"abc")
            status, head, body = http_get(server.web_port, "/scores.json")
            self.assertEqual(status, 503, body)
            self.assertIn("content-type: text/plain", head.lower())
            self.assertIn(b"cannot be read", body)
            self.assertNotIn(server.dir.encode(), body)
            self.assertIn(table + ": cut short", server.log_text())
        finally:
            server.stop()


class WebSocketCaller(unittest.TestCase):
    def test_a_browser_takes_utf8_where_telnet_callers_take_code_page_437(self):
        server = DoorServer(keys="telnet_utf8 = false\n")
        try:
            s, data = websocket_call(server.web_port)
            websocket_send(s, "J\u00fcrgen\r".encode("utf-8"))
            # The title's box characters, after the presents screen's pause.
            title = websocket_until(s, data, b"A game of nerve")
            self.assertIn("\u2550\u2550\u2550\u2557".encode("utf-8"), title)
            # The name taken as UTF-8 (code page 437's 81h, the log's UTF-8 of it); taken as
            # code page 437 bytes it would be two characters here.
            with open(server.log, "rb") as f:
                self.assertIn("node 1 given to J\u00fcrgen [LAN]".encode("utf-8"), f.read())
            s.close()
        finally:
            server.stop()


class ServersReported(unittest.TextTestResult):
    """A test that fails shows what the servers it started said, and how each ended."""

    def report(self):
        for server in STARTED:
            self.stream.write(server.report())
        STARTED.clear()

    def startTest(self, test):
        STARTED.clear()
        super().startTest(test)

    def addError(self, test, err):
        super().addError(test, err)
        self.report()

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.report()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.report()
        STARTED.clear()


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(testRunner=unittest.TextTestRunner(resultclass=ServersReported))
