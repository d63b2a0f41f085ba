#!/usr/bin/env python3
"""Plays the browser bundle in headless Chromium through the DevTools protocol over a pipe.

    web_check.py URL OUTDIR SERVER   the checks of the test suite; SERVER is the zembra-server
                                         binary the runs are posted to
    web_check.py --measure [--runs N] URL OUTDIR [GAME_BENCH]  the figures of the README,
                                         beside the native build's headless run frame when given
                                         its game_bench; the heap after each of N runs (10)
    web_check.py --profile URL OUTDIR    a run frame's calls into JavaScript and its CPU profile
                                         (OUTDIR/profile.json)

The page is loaded at a 540x960 phone viewport with touch and sensor emulation; it reads every
frame's trace line from the console (?trace=1). Exits non-zero, naming the check, on a failure.
Nothing beyond Python's standard library and Debian's chromium is needed.
"""
import base64
import contextlib
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

G = 9.80665


class Failure(Exception):
    pass


class Browser:
    """Chromium with --remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4."""

    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            raise Failure("chromium is not installed")
        args = [chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-pipe", f"--user-data-dir={profile}", "--no-first-run",
                "--no-default-browser-check", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding",
                # Nothing leaves the machine: the links the game opens name hosts on the internet.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def wire():
            # Copies first: either end may itself be fd 3 or 4.
            inbound, outbound = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(inbound, 3)
            os.dup2(outbound, 4)

        # The pipe ends go to fds 3 and 4 in the child only, after the fork (dup2 leaves them
        # inheritable); nothing else is passed on.
        self.process = subprocess.Popen(args, close_fds=False, preexec_fn=wire,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(profile, 'stderr.txt'), 'w'))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None
        self.events = []

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except (Failure, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def _read_message(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self.buffer:

            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise Failure("the browser went away")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline - time.monotonic())
            if reply is None:
                raise Failure(f"no answer to {method}")
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self.events.append(reply)

    def pump(self, seconds):
        """Collects events for this long."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            message = self._read_message(left)
            if message is not None:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {expression}")
        return result.get("result", {}).get("value")


# Test doubles put into a page before its own scripts run (Page.addScriptToEvaluateOnNewDocument).

# As on iOS: DeviceMotionEvent.requestPermission answers ANSWER, and no devicemotion event reaches
# the page until it answered "granted"; each call notes whether the page had the user's activation
# and which event's handler it came from (iOS wants the tap's own). The orientation lock rejects, as it does on a desktop
# Chromium; the calls and fullscreen requests are noted in window.zembraSpy.
PAGE_SPIES = """(() => {
  const spy = window.zembraSpy = {permission: [], lock: [], fullscreen: 0};
  let allowed = false;
  window.addEventListener("devicemotion", (e) => { if (!allowed) e.stopImmediatePropagation(); }, true);
  if (ANSWER) {
    DeviceMotionEvent.requestPermission = () => {
      spy.permission.push({gesture: navigator.userActivation.isActive, during: (window.event || {}).type || null});
      allowed = ANSWER === "granted";
      return Promise.resolve(ANSWER);
    };
  } else {
    allowed = true;
  }
  screen.orientation.lock = (kind) => {
    spy.lock.push(kind);
    return Promise.reject(new DOMException("no orientation lock here", "NotSupportedError"));
  };
  const requestFullscreen = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function(...args) {
    spy.fullscreen += 1;
    return requestFullscreen.apply(this, args);
  };
})();"""

# A standard-mapping gamepad the page reads through navigator.getGamepads(), driven by
# window.zembraPad: connect() announces it with gamepadconnected, as a browser does once a button
# was pressed; button(i, down) and axis(i, value) change its state.
GAMEPAD = """(() => {
  const pad = {id: "Scripted pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard",
               timestamp: 0, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  let present = false;
  Object.defineProperty(navigator, "getGamepads", {value: () => [present ? pad : null, null, null, null]});
  const changed = () => { pad.timestamp = performance.now(); };
  window.zembraPad = {
    connect() {
      present = true;
      changed();
      const e = new Event("gamepadconnected");
      Object.defineProperty(e, "gamepad", {value: pad});
      window.dispatchEvent(e);
    },
    button(i, down) { pad.buttons[i] = {pressed: down, touched: down, value: down ? 1 : 0}; changed(); },
    axis(i, value) { pad.axes[i] = value; changed(); },
  };
})();"""


# Counts the module's calls into JavaScript: every import is wrapped as the module is instantiated,
# keyed by the JavaScript function's name (an EM_ASM block by its code's address as well), into
# window.zembraCrossings.
CROSSINGS = """(() => {
  const counts = window.zembraCrossings = {};
  const wrap = (imports) => {
    for (const module of Object.values(imports || {})) {
      for (const [key, fn] of Object.entries(module)) {
        if (typeof fn !== "function") continue;
        const name = fn.name || key;
        module[key] = name.startsWith("_emscripten_asm_const")
          ? function(code, ...rest) { const k = name + ":" + code; counts[k] = (counts[k] || 0) + 1; return fn.call(this, code, ...rest); }
          : function(...args) { counts[name] = (counts[name] || 0) + 1; return fn.apply(this, args); };
      }
    }
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function(source, imports) { wrap(imports); return instantiate.call(this, source, imports); };
  const streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function(source, imports) { wrap(imports); return streaming.call(this, source, imports); };
})();"""


class Page:
    """The game's page on a phone-sized touch screen with an accelerometer."""

    SENSORS = ["accelerometer", "linear-acceleration", "gravity", "gyroscope"]

    def __init__(self, browser, width=540, height=960, mobile=True):
        self.b = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = browser.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                                session=False)
        self.target = target["targetId"]
        self.session = browser.session = attached["sessionId"]
        browser.send("Runtime.enable")
        browser.send("Page.enable")
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        if mobile:
            browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            for sensor in self.SENSORS:
                browser.send("Emulation.setSensorOverrideEnabled", {"enabled": True, "type": sensor})
            self.tilt(0)
        self.trace = []
        self.logs = []
        self.loaded_at = None

    def add_script(self, source):
        """Runs source in every document this page loads, before the page's own scripts."""
        self.b.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def spy(self, motion_answer=None):
        """PAGE_SPIES, with requestPermission answering motion_answer (none without one)."""
        self.add_script(PAGE_SPIES.replace("ANSWER", json.dumps(motion_answer)))

    def spied(self):
        return self.b.evaluate("window.zembraSpy")

    def exceptions(self):
        return [line for line in self.logs if line.startswith("exception:")]

    def navigate(self, url):
        self.trace = []
        self.logs = []
        self.b.events.clear()
        self.loaded_at = time.monotonic()
        self.b.send("Page.navigate", {"url": url})

    def reload(self):
        self.trace = []
        self.logs = []
        self.b.events.clear()
        self.loaded_at = time.monotonic()
        self.b.send("Page.reload", {"ignoreCache": False})

    def activate(self):
        """Makes this page the one commands go to."""
        self.b.session = self.session

    def collect(self):
        for event in self.b.events:
            if event.get("sessionId", self.session) != self.session:
                continue
            if event.get("method") == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                frames = details.get("stackTrace", {}).get("callFrames", [])
                self.logs.append("exception: " + details.get("exception", {}).get("description", details["text"])
                                 + " at " + " < ".join(f["functionName"] for f in frames[:6]))
                continue
            if event.get("method") != "Runtime.consoleAPICalled":
                continue
            args = event["params"].get("args", [])
            text = " ".join(str(a.get("value", "")) for a in args)
            if text.startswith("{\"frame\""):
                line = json.loads(text)
                line["_seen"] = event["params"].get("timestamp", 0)
                self.trace.append(line)
            else:
                self.logs.append(text)
        self.b.events.clear()

    def wait_for(self, what, test, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.b.pump(0.1)
            self.collect()
            if self.trace and test(self.trace[-1]):
                return self.trace[-1]
        last = self.trace[-1] if self.trace else None
        raise Failure(f"{what} within {timeout} s (last frame: {last}; log: {self.logs[-5:]})")

    def run_for(self, seconds):
        self.b.pump(seconds)
        self.collect()
        return self.trace[-1]

    def tilt(self, pull_x):
        """The device tilted so that gravity pulls pull_x g along the screen's x (upright phone)."""
        # accelerationIncludingGravity reads the reaction to gravity: the opposite of its pull.
        x = -pull_x * G
        y = G * max(0.0, 1 - pull_x * pull_x) ** 0.5
        readings = {"accelerometer": {"xyz": {"x": x, "y": y, "z": 0}},
                    "gravity": {"xyz": {"x": x, "y": y, "z": 0}},
                    "linear-acceleration": {"xyz": {"x": 0, "y": 0, "z": 0}},
                    "gyroscope": {"xyz": {"x": 0, "y": 0, "z": 0}}}
        for sensor, reading in readings.items():
            self.b.send("Emulation.setSensorOverrideReadings", {"type": sensor, "reading": reading})

    def point(self, name):
        p = self.b.evaluate(f"Module.zembraTest && Module.zembraTest.point({json.dumps(name)})")
        if not p:
            raise Failure(f"no layout rectangle {name} on the page")
        return p

    def touch(self, kind, point=None):
        points = [{"x": point[0], "y": point[1], "id": 1}] if point else []
        self.b.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, name):
        p = self.point(name)
        self.touch("touchStart", p)
        self.b.pump(0.1)
        self.touch("touchEnd")

    def setting(self, key):
        return self.b.evaluate(f"Module.zembraTest.setting({json.dumps(key)})")

    def audio_state(self):
        """The state of the game's audio context ("suspended" until a tap unlocks it)."""
        return self.b.evaluate("(Object.values(AL.contexts || {}).find((c) => c && c.audioCtx) || {})"
                               ".audioCtx?.state")

    def go_to_background(self, hidden):
        """Minimizes the browser's window (the page is hidden) or restores it."""
        window = self.b.send("Browser.getWindowForTarget", {"targetId": self.target}, session=False)
        # A fullscreen window is restored before it can be minimized.
        for state in (["normal", "minimized"] if hidden else ["normal"]):
            self.b.send("Browser.setWindowBounds", {"windowId": window["windowId"],
                                                    "bounds": {"windowState": state}}, session=False)

    def go_offline(self):
        """No network for the page and for its service worker."""
        workers = [t["targetId"] for t in self.b.send("Target.getTargets", session=False)["targetInfos"]
                   if t["type"] == "service_worker"]
        sessions = [self.session] + [self.b.send("Target.attachToTarget", {"targetId": w, "flatten": True},
                                                 session=False)["sessionId"] for w in workers]
        for session in sessions:
            self.b.session = session
            self.b.send("Network.enable")
            self.b.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                             "downloadThroughput": -1,
                                                             "uploadThroughput": -1})
        self.activate()
        if self.b.evaluate("fetch('/offline-probe').then(() => 'reached', () => 'offline')") != "offline":
            raise Failure("the page still reaches the network")

    def keys(self, kind, *names):
        codes = {"Space": (" ", 32), "ArrowLeft": ("ArrowLeft", 37), "ArrowRight": ("ArrowRight", 39)}
        for name in names:
            key, code = codes[name]
            self.b.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": name,
                                                   "windowsVirtualKeyCode": code})

    def new_tab(self, timeout=5):
        """The URL of a tab this page opened (closed at once, before it loads anything)."""
        deadline, tab = time.monotonic() + timeout, None
        while time.monotonic() < deadline:
            for event in self.b.events:
                info = event.get("params", {}).get("targetInfo", {})
                if event.get("method") == "Target.targetCreated" and info.get("openerId") == self.target:
                    tab = info["targetId"]
                url = info.get("url", "") if info.get("targetId") == tab else ""
                if url and url != "about:blank":
                    self.b.send("Target.closeTarget", {"targetId": tab}, session=False)
                    self.b.send("Target.activateTarget", {"targetId": self.target}, session=False)
                    return url
            self.b.pump(0.1)
        return None

    def screenshot(self, path):
        data = self.b.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def screenshot_colours(self, path):
        """Distinct colours of a screenshot, in steps of 8 per channel."""
        width, height, channels, rows = read_png(path)
        seen = set()
        for row in rows[::4]:
            for x in range(0, width * channels, channels * 4):
                seen.add((row[x] >> 3, row[x + 1] >> 3, row[x + 2] >> 3))
        return len(seen)


def read_png(path):
    """An 8-bit, non-interlaced RGB or RGBA PNG (what Chromium writes) as rows of bytes."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise Failure(f"{path}: an unexpected PNG layout")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    return width, height, channels, rows


@contextlib.contextmanager
def chromium():
    """A browser with a fresh profile of its own, closed and removed afterwards."""
    profile = tempfile.mkdtemp(prefix="zembra-chromium-")
    browser = Browser(profile)
    try:
        browser.send("Target.setDiscoverTargets", {"discover": True}, session=False)
        yield browser
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def play_a_run(page, button):
    """Taps `button` into a run, walks a few metres with a finger held, then falls; the fall's
    trace line."""
    start_walking(page, button)
    page.run_for(2.0)
    return fall_to_score(page)


def start_walking(page, button, what="a run"):
    """Taps `button` into a run and holds a finger down, the phone upright."""
    page.tap(button)
    page.wait_for(what, lambda t: t["screen"] == "run" and "z" in t, 30)
    page.tilt(0.0)
    page.touch("touchStart", [270, 700])


def fall_to_score(page):
    """Lets go and tilts the walker over; the fall's trace line once the score screen is up."""
    page.touch("touchEnd")
    page.tilt(0.9)
    fell = page.wait_for("the fall", lambda t: t.get("fallen") is True, 40)
    page.wait_for("the score screen", lambda t: t["screen"] == "score", 15)
    page.tilt(0.0)
    return fell


@contextlib.contextmanager
def leaderboard_server(binary, port, folder):
    """zembra-server on 127.0.0.1:port with its SQLite database in folder, stopped afterwards."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy",
               ZEMBRA_ASSETS=os.path.join(root, "assets"))
    log = open(os.path.join(folder, "server.log"), "w")
    server = subprocess.Popen([binary, "--listen", f"127.0.0.1:{port}", "--database",
                               "sqlite:" + os.path.join(folder, "server.db"), "--workers", "2"],
                              stdout=log, stderr=log, env=env)
    try:
        for _ in range(100):
            with contextlib.suppress(OSError):
                urllib.request.urlopen(f"http://127.0.0.1:{port}/v1/health", timeout=1)
                break
            time.sleep(0.1)
        else:
            raise Failure("zembra-server does not answer")
        yield f"http://127.0.0.1:{port}"
    finally:
        server.terminate()
        server.wait(timeout=10)
        log.close()


def check(name, condition, detail=""):
    print(f"  {'ok  ' if condition else 'FAIL'} {name}{(': ' + detail) if detail else ''}", flush=True)
    if not condition:
        raise Failure(name)


def play_checks(url, out):
    with chromium() as browser:
        page = Page(browser)
        page.spy(motion_answer="granted")
        page.navigate(url + "?trace=1&seed=7")
        first = page.wait_for("a first frame", lambda t: True, 30)
        check("the page draws frames with a trace", first["frame"] >= 1)
        menu = page.wait_for("the main menu", lambda t: t["screen"] == "menu", 30)
        page.run_for(1.0)
        check("the layout is the portrait one on a 540x960 phone",
              page.b.evaluate("innerWidth") == 540 and page.b.evaluate("innerHeight") == 960)
        shot = page.screenshot(os.path.join(out, "web-menu-540x960.png"))
        colours = page.screenshot_colours(shot)
        check("the menu is drawn, not one flat colour", colours > 50, f"{colours} colours")

        # The first tap unlocks audio and asks for the motion permission; this one goes to a link,
        # which still opens in a new tab.
        silent = page.audio_state()
        asked_before = page.spied()["permission"]
        page.tap("btAvaliar")
        link = page.new_tab()
        check("the rate button opens the store's page in a new tab, even as the first tap",
              link is not None and "/store/apps/details?id=" in link, str(link))
        page.run_for(0.5)
        check("the first tap unlocks audio", silent == "suspended" and page.audio_state() == "running",
              f"{silent} -> {page.audio_state()}")
        asked = page.spied()["permission"]
        check("where the browser asks, the first tap asks for the motion permission, within the tap",
              asked_before == [] and asked == [{"gesture": True, "during": "touchend"}],
              f"before {asked_before}, then {asked}")
        check("the permission granted is logged",
              any(line.startswith("[info] web: motion access granted") for line in page.logs))
        # The new tab took the page to the background: the rating it noted, held only in memory
        # until then, was written through to IndexedDB, where another page of the game reads it.
        check("the rating is noted", page.setting("av") is not None)
        other = Page(browser)
        other.spy(motion_answer="denied")
        other.navigate(url + "?trace=1&seed=7")
        other.wait_for("the main menu in a second page", lambda t: t["screen"] == "menu", 30)
        check("going to the background saved the settings", other.setting("av") is not None)
        motion_refused_checks(other, out)
        browser.send("Target.closeTarget", {"targetId": other.target}, session=False)
        page.activate()
        browser.send("Target.activateTarget", {"targetId": page.target}, session=False)

        page.tap("btJogar")
        page.wait_for("the intro walk or the run after tapping play",
                      lambda t: t["screen"] in ("intro", "run"), 10)
        check("on a phone the first tap that opens no link enters fullscreen",
              page.b.evaluate("document.fullscreenElement !== null"))
        page.wait_for("the run", lambda t: t["screen"] == "run" and "z" in t, 20)
        check("in fullscreen the phone asks to lock portrait, and its refusal is harmless",
              page.spied()["lock"] == ["portrait"] and not page.exceptions(),
              f"locks asked {page.spied()['lock']}, exceptions {page.exceptions()}")
        start = page.run_for(0.5)

        # A finger held on the screen walks.
        page.touch("touchStart", [270, 700])
        walked = page.run_for(3.0)
        check("a held finger walks", walked["distance"] > start["distance"] + 0.5,
              f"{start['distance']:.2f} -> {walked['distance']:.2f}")
        page.touch("touchEnd")
        page.screenshot(os.path.join(out, "web-run-540x960.png"))

        # Tilting moves the balance one way, then the other.
        page.tilt(0.0)
        before = page.run_for(0.5)["balance"]
        page.tilt(0.6)
        right = page.run_for(0.6)["balance"]
        page.tilt(-0.6)
        page.run_for(0.3)
        left_start = page.trace[-1]["balance"]
        left = page.run_for(0.6)["balance"]
        d1, d2 = right - before, left - left_start
        check("with the motion permission granted, tilting moves the balance both ways",
              d1 * d2 < 0 and abs(d1) > 1 and abs(d2) > 1,
              f"{before:.1f} -> {right:.1f}, then {left_start:.1f} -> {left:.1f}")

        # Hidden (switching apps, a locked phone), the run pauses, and stays paused when shown.
        page.go_to_background(True)
        page.b.pump(1.0)
        page.go_to_background(False)
        paused = page.wait_for("the pause menu after the page was hidden",
                               lambda t: t["screen"] == "paused", 5)
        still = page.run_for(1.0)
        check("going to the background pauses the run",
              still["screen"] == "paused" and still["gameTime"] == paused["gameTime"]
              and still["distance"] == paused["distance"], f"{paused['gameTime']:.2f} s")
        page.tap("btPauseToggle")
        page.wait_for("the run again after the pause", lambda t: t["screen"] == "run", 5)

        # Held over, he falls and the score screen follows.
        page.tilt(0.9 if d2 > 0 else -0.9)
        fell = page.wait_for("the fall", lambda t: t.get("fallen") is True, 30)
        distance = fell["distance"]
        page.wait_for("the score screen", lambda t: t["screen"] == "score", 15)
        page.tilt(0.0)
        page.run_for(1.0)
        page.screenshot(os.path.join(out, "web-score-540x960.png"))
        page.tap("btTwitterTelaDePontos")
        link = page.new_tab()
        check("the share button opens its page in a new tab with the run's text",
              link is not None and "/intent/tweet?text=" in link, str(link))

        # Offline, a reload starts from the service worker's cache, and the record comes back out
        # of IndexedDB.
        check("the service worker controls the page",
              page.b.evaluate("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)"))
        page.go_offline()
        page.reload()
        page.wait_for("the main menu after an offline reload", lambda t: t["screen"] == "menu", 30)
        check("offline, a reload starts the game from the service worker's cache", True)
        record = page.setting("pix") or ""
        match = re.search(r' d="([0-9.,]+)"', record)
        stored = float(match.group(1).replace(",", "")) if match else None
        check("after a reload the record holds the run's distance",
              stored is not None and abs(stored - distance) < 0.06,
              f"run {distance:.2f}, record {record!r}")


def motion_refused_checks(page, out):
    """A phone whose player refused the motion permission: the game says so and plays on."""
    page.run_for(1.0)
    page.tap("btJogar")
    page.wait_for("the run with the motion permission refused", lambda t: t["screen"] == "run" and "z" in t, 30)
    asked = page.spied()["permission"]
    refused = [line for line in page.logs if line.startswith("[error] web: motion access refused")]
    notice = page.b.evaluate("(document.getElementById('zembra-notice') || {}).textContent || ''")
    check("a refused motion permission is logged and told on the page",
          asked == [{"gesture": True, "during": "touchend"}] and refused and "Motion access was refused" in notice,
          f"asked {asked}, log {refused}, notice {notice!r}")
    check("a first tap on play enters fullscreen and asks to lock portrait",
          page.b.evaluate("document.fullscreenElement !== null") and page.spied()["lock"] == ["portrait"],
          str(page.spied()))
    start = page.run_for(0.5)
    page.touch("touchStart", [270, 700])
    walked = page.run_for(2.0)
    page.touch("touchEnd")
    page.screenshot(os.path.join(out, "web-motion-refused-540x960.png"))
    check("without the motion permission a held finger still walks",
          walked["distance"] > start["distance"] + 0.5 and not page.exceptions(),
          f"{start['distance']:.2f} -> {walked['distance']:.2f}")


def online_check(url, out, server_binary):
    """Runs posted to a leaderboard server from another origin: a run played while the server is
    down waits in the saved outbox and reaches the leaderboard after the next start."""
    port = free_port()
    folder = tempfile.mkdtemp(prefix="zembra-leaderboard-")
    with chromium() as browser:
        page = Page(browser)
        page.navigate(f"{url}?trace=1&seed=7&ads=0&server=http://127.0.0.1:{port}")
        page.wait_for("the main menu", lambda t: t["screen"] == "menu", 30)
        page.run_for(1.0)
        shown = play_a_run(page, "btJogar")["distance"]
        page.run_for(1.0)
        check("a run played while the server is down does not reach it",
              any(line.startswith("[error] online:") and "no answer" in line for line in page.logs),
              f"{shown:.2f} m")
        with leaderboard_server(server_binary, port, folder) as server:
            page.reload()
            page.wait_for("the main menu after the reload", lambda t: t["screen"] == "menu", 30)
            entries, deadline = [], time.monotonic() + 60
            while not entries and time.monotonic() < deadline:
                page.run_for(0.5)
                with urllib.request.urlopen(server + "/v1/leaderboard?limit=10") as answer:
                    entries = json.load(answer)["entries"]
            posted = len(entries) == 1 and abs(entries[0]["distance"] - shown) < 0.05
            check("after the next start the run is on the server's leaderboard, as far as it showed",
                  posted, f"run {shown:.3f} m, leaderboard {entries}"
                  + ("" if posted else f" (log: {page.logs[-5:]})"))
    shutil.rmtree(folder, ignore_errors=True)


def desktop_check(url, out):
    """A desktop browser's window: a mouse, no touch, landscape."""
    with chromium() as browser:
        page = Page(browser, 1280, 720, mobile=False)
        page.spy()
        page.navigate(url + "?trace=1&seed=7")
        page.wait_for("the main menu at 1280x720", lambda t: t["screen"] == "menu", 30)
        page.run_for(1.0)
        shot = page.screenshot(os.path.join(out, "web-menu-1280x720.png"))
        colours = page.screenshot_colours(shot)
        check("the menu at 1280x720 is drawn", colours > 50, f"{colours} colours")
        x, y = page.point("btJogar")
        for kind in ("mousePressed", "mouseReleased"):
            browser.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                      "clickCount": 1})
        page.wait_for("a mouse click on play", lambda t: t["screen"] in ("intro", "run"), 10)
        check("a mouse click plays", True)
        spied = page.spied()
        check("a desktop browser's first click neither enters fullscreen nor locks the orientation",
              spied["fullscreen"] == 0 and spied["lock"] == []
              and page.b.evaluate("document.fullscreenElement === null"), str(spied))

        # Keys: Space held walks, the arrows lean one way and the other.
        start = page.wait_for("the run", lambda t: t["screen"] == "run" and "z" in t, 20)
        page.keys("keyDown", "Space")
        walked = page.run_for(2.0)
        page.keys("keyUp", "Space")
        check("Space held walks", walked["distance"] > start["distance"] + 0.5,
              f"{start['distance']:.2f} -> {walked['distance']:.2f}")
        leans = []
        for key in ("ArrowRight", "ArrowLeft"):
            before = page.run_for(0.2)["balance"]
            page.keys("keyDown", key)
            leans.append(page.run_for(0.4)["balance"] - before)
            page.keys("keyUp", key)
        check("the arrow keys lean one way and the other", leans[0] * leans[1] < 0,
              f"{leans[0]:+.1f}, {leans[1]:+.1f}")
        browser.send("Target.closeTarget", {"targetId": page.target}, session=False)
        gamepad_checks(browser, url)


# The standard mapping's buttons and axes.
PAD_A, PAD_B, PAD_LEFT, PAD_RIGHT, STICK_X = 0, 1, 14, 15, 0


def gamepad_checks(browser, url):
    """A desktop browser with a gamepad and nothing else pressed: menus, walking and leaning."""
    page = Page(browser, 1280, 720, mobile=False)
    page.add_script(GAMEPAD)
    page.navigate(url + "?trace=1&seed=7")
    page.wait_for("the main menu for the gamepad", lambda t: t["screen"] == "menu", 30)
    page.run_for(1.0)
    page.b.evaluate("zembraPad.connect()")
    page.run_for(0.3)
    check("the browser's gamepad is taken", any(line.startswith("[info] web: gamepad") for line in page.logs),
          str([line for line in page.logs if "gamepad" in line]))

    # The game reads the pad once a frame: every state is held for a few frames, however slow.
    def frames(count=3):
        seen = page.trace[-1]["frame"]
        return page.wait_for(f"{count} frames", lambda t: t["frame"] >= seen + count, 10)

    def button(index):
        page.b.evaluate(f"zembraPad.button({index}, true)")
        frames()
        page.b.evaluate(f"zembraPad.button({index}, false)")
        frames()

    # A stick travels, read on the way, as a real one is: SDL takes a pad's first reading of an
    # axis for its resting value.
    def stick(value, held=0.2):
        position = page.b.evaluate(f"navigator.getGamepads()[0].axes[{STICK_X}]")
        for step in (0.25, 0.5, 0.75, 1.0):
            page.b.evaluate(f"zembraPad.axis({STICK_X}, {position + (value - position) * step})")
            frames(2)
        return page.run_for(held)

    # Play has the focus, and has it again when a view drawn over the menu closes; the
    # achievements are the next button to its right, the leaderboard to its left.
    stick(1.0)
    stick(0.0)
    button(PAD_A)
    page.wait_for("the achievements after the stick and A", lambda t: t["screen"] == "achievements", 5)
    button(PAD_B)
    page.wait_for("the menu after B", lambda t: t["screen"] == "menu", 5)
    button(PAD_LEFT)
    button(PAD_A)
    page.wait_for("the leaderboard after the d-pad and A", lambda t: t["screen"] == "leaderboard", 5)
    button(PAD_B)
    page.wait_for("the menu after B", lambda t: t["screen"] == "menu", 5)
    button(PAD_A)
    page.wait_for("a run after A", lambda t: t["screen"] in ("intro", "run"), 5)
    check("the stick and the d-pad move the menu's focus, A presses and B goes back", True)

    start = page.wait_for("the run", lambda t: t["screen"] == "run" and "z" in t, 20)
    page.b.evaluate(f"zembraPad.button({PAD_A}, true)")
    walked = page.run_for(2.0)
    page.b.evaluate(f"zembraPad.button({PAD_A}, false)")
    check("the gamepad's A held walks", walked["distance"] > start["distance"] + 0.5,
          f"{start['distance']:.2f} -> {walked['distance']:.2f}")

    leans = {}
    for name, press, release in (("d-pad right", f"button({PAD_RIGHT}, true)", f"button({PAD_RIGHT}, false)"),
                                 ("d-pad left", f"button({PAD_LEFT}, true)", f"button({PAD_LEFT}, false)"),
                                 ("stick right", 1.0, 0.0), ("stick left", -1.0, 0.0)):
        before = page.run_for(0.2)["balance"]
        if name.startswith("stick"):
            leans[name] = stick(press, 0.2)["balance"] - before
            stick(release, 0)
        else:
            page.b.evaluate("zembraPad." + press)
            leans[name] = page.run_for(0.4)["balance"] - before
            page.b.evaluate("zembraPad." + release)
    check("the d-pad and the stick lean one way and the other, the same way for the same side",
          leans["d-pad right"] * leans["d-pad left"] < 0 and leans["stick right"] * leans["stick left"] < 0
          and leans["d-pad right"] * leans["stick right"] > 0,
          ", ".join(f"{k} {v:+.1f}" for k, v in leans.items()))
    button(PAD_B)
    page.wait_for("the pause menu after B", lambda t: t["screen"] == "paused", 5)
    check("B pauses the run", True)


# Runs the frames run back to back leave out of their figure.
WARM_UP_RUNS = 2


def measure(url, out, native=None, runs=10):
    """First frame after navigation, frame rate and frame work in runs, memory over `runs` runs."""
    with chromium() as browser:
        page = Page(browser)
        page.navigate(url + "?trace=1&seed=7&ads=0")
        page.wait_for("a first frame", lambda t: True, 30)
        origin = page.b.evaluate("performance.timeOrigin")
        first_frame_ms = page.trace[0]["_seen"] - origin
        page.wait_for("the main menu", lambda t: t["screen"] == "menu", 30)
        page.run_for(1.5)
        heap, sqlite, intervals, work, drawing, back_to_back = [], [], [], [], [], []
        for run in range(runs):
            start_walking(page, "btJogar" if run == 0 else "btReplayTelaDePontos", f"run {run + 1}")
            # A player's page writes no trace lines: sent to this driver over the DevTools
            # protocol, they are work between the frames that is not the game's.
            page.b.evaluate("Module.zembraTest.pauseTrace(true)")
            before = page.b.evaluate("Module.zembraPage.frameWork.slice()")
            sample = page.b.evaluate("""new Promise((done) => {
                const times = []; let last = performance.now();
                function tick(now) { times.push(now - last); last = now;
                  if (times.length < 120) requestAnimationFrame(tick); else done(times); }
                requestAnimationFrame(tick); })""")
            after = page.b.evaluate("Module.zembraPage.frameWork.slice()")
            page.b.evaluate("Module.zembraTest.pauseTrace(false)")
            intervals.extend(sample[5:])
            frames = max(1, after[1] - before[1])
            work.append(1000 * (after[0] - before[0]) / frames)
            drawing.append(1000 * (after[2] - before[2]) / frames)
            # The same run's next two seconds at once, undrawn, as the native benchmark's frames
            # come (in one go: the page's clock ticks in tenths of a millisecond).
            back_to_back.append(page.b.evaluate("Module.zembraTest.framesBackToBack(120)") / 120)
            fall_to_score(page)
            # Once the score has counted up, the score screen's heap stays put.
            page.run_for(2.5)
            heap.append(page.b.evaluate("Module.zembraTest.heapUsed()"))
            sqlite.append(page.b.evaluate("Module.zembraTest.sqliteUsed()"))
        intervals.sort()

        def median(values):
            return round(sorted(values)[len(values) // 2], 3)

        result = {
            "first_frame_ms": round(first_frame_ms),
            "frames_per_second": round(1000 / intervals[len(intervals) // 2], 1),
            "frame_work_ms": median(work),
            "frame_drawing_ms": median(drawing),
            "frame_game_ms": median([w - d for w, d in zip(work, drawing)]),
            # The browser compiles the wasm's hot functions fully only once they have run a
            # while: the first runs' frames are the quicker compiler's.
            "frame_game_back_to_back_ms": median(back_to_back[WARM_UP_RUNS:] or back_to_back),
            "frame_game_back_to_back_each_run_ms": [round(b, 4) for b in back_to_back],
            "heap_used_after_each_run": heap,
            f"heap_growth_from_run_2_to_{runs}": heap[-1] - heap[1],
            "sqlite_used_after_each_run": sqlite,
            "heap_besides_sqlite_after_each_run": [h - q for h, q in zip(heap, sqlite)],
        }
        if native:
            result["native_headless_frame_ms"] = round(native["back_to_back"], 4)
            result["native_headless_frame_at_60hz_ms"] = round(native["at_60hz"], 4)
            result["frame_game_over_native_at_60hz"] = round(result["frame_game_ms"] / native["at_60hz"], 2)
            result["back_to_back_over_native"] = round(result["frame_game_back_to_back_ms"] / native["back_to_back"], 2)
        print(json.dumps(result, indent=1))
        with open(os.path.join(out, "measurements.json"), "w") as f:
            json.dump(result, f, indent=1)
        return result


def native_frame_ms(game_bench):
    """The native build's headless run frame (the game without drawing) from its benchmark, the
    walker walking while an automatic player balances him: back to back (CPU time) and one frame
    in each 60th of a second (wall time of the frame), the median of five repetitions."""
    run = subprocess.run([game_bench, "--benchmark_filter=^RunFrame(/m:0/|At60Hz)", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy"))
    benches = {b["name"].split("/")[0]: b for b in json.loads(run.stdout)["benchmarks"]
               if b.get("aggregate_name") == "median"}

    def ms(bench, key):
        return bench[key] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[bench["time_unit"]]

    return {"back_to_back": ms(benches["RunFrame"], "cpu_time"),
            "at_60hz": ms(benches["RunFrameAt60Hz"], "real_time")}


# Waits for 60 of the browser's animation frames; gives how many of them were the game's.
PACED_FRAMES = """new Promise((done) => {
    const first = Module.zembraPage.frameWork[1]; let left = 60;
    function tick() { if (--left > 0) requestAnimationFrame(tick);
      else done(Module.zembraPage.frameWork[1] - first); }
    requestAnimationFrame(tick); })"""


def profile(url, out, counted_runs=4, profiled_runs=8):
    """Where a back-to-back run frame's time goes, in runs with a finger held (three times 40
    frames a run, as --measure takes them): the module's calls into JavaScript a frame, by
    function, and the CPU profile's time by function, its own and with what it calls (wasm
    functions by name when the bundle is linked with WEB_PROFILING=1)."""
    def play(page, runs, during):
        page.navigate(url + "?trace=1&seed=7&ads=0")
        page.wait_for("the main menu", lambda t: t["screen"] == "menu", 30)
        page.run_for(1.0)
        for run in range(runs):
            start_walking(page, "btJogar" if run == 0 else "btReplayTelaDePontos", f"run {run + 1}")
            page.run_for(0.3)
            during(page)
            fall_to_score(page)
            page.run_for(1.0)

    counted, took, counts, profiles, paced_profiles = 0, 0.0, {}, [], []
    paced, paced_counts, paced_sampled_frames = 0, {}, 0

    def sample(page):
        page.b.send("Profiler.start")
        for _ in range(3):
            page.b.evaluate("Module.zembraTest.framesBackToBack(40)")
        profiles.append(page.b.send("Profiler.stop")["profile"])
        page.b.send("Profiler.start")
        nonlocal paced_sampled_frames
        paced_sampled_frames += page.b.evaluate(PACED_FRAMES)
        paced_profiles.append(page.b.send("Profiler.stop")["profile"])

    def count(page):
        nonlocal counted, took, paced
        for _ in range(3):
            # In one script, so that no animation frame's calls come between.
            ms, crossed = page.b.evaluate("""(() => {
                Object.keys(zembraCrossings).forEach((k) => delete zembraCrossings[k]);
                const ms = Module.zembraTest.framesBackToBack(40);
                return [ms, Object.assign({}, zembraCrossings)]; })()""")
            took += ms
            for key, n in crossed.items():
                counts[key] = counts.get(key, 0) + n
            counted += 40
        # The frames as the browser paces them, with their drawing.
        page.b.evaluate("Object.keys(zembraCrossings).forEach((k) => delete zembraCrossings[k])")
        frames = page.b.evaluate(PACED_FRAMES)
        crossed = page.b.evaluate("Object.assign({}, zembraCrossings)")
        for key, n in crossed.items():
            paced_counts[key] = paced_counts.get(key, 0) + n
        paced += frames

    with chromium() as browser:
        # The profile first, on a page whose calls into JavaScript are not wrapped for counting.
        page = Page(browser)
        browser.send("Profiler.enable")
        browser.send("Profiler.setSamplingInterval", {"interval": 25})
        play(page, profiled_runs, sample)
        page = Page(browser)
        page.add_script(CROSSINGS)
        play(page, counted_runs, count)
        sources = page.b.evaluate("""Object.fromEntries(Object.keys(window.ASM_CONSTS || {}).map(
            (k) => [k, String(ASM_CONSTS[k]).replace(/\\s+/g, " ").slice(0, 100)]))""")
    def per_frame(table, frames):
        calls = []
        for key, count in sorted(table.items(), key=lambda kv: -kv[1]):
            name, _, code = key.partition(":")
            calls.append({"function": name + (f" {sources.get(code, code)}" if code else ""),
                          "per_frame": round(count / max(frames, 1), 3)})
        return calls

    calls, paced_calls = per_frame(counts, counted), per_frame(paced_counts, paced)
    def tally(profiles, counted):
        """Time by function, its own and with what it calls, of the samples `counted` keeps (it is
        given the names on a sample's stack)."""
        own, total, sampled = {}, {}, 0
        for samples in profiles:
            nodes = {n["id"]: n for n in samples["nodes"]}
            parent = {c: n["id"] for n in samples["nodes"] for c in n.get("children", [])}
            for node_id, delta in zip(samples["samples"], samples["timeDeltas"]):
                names, at = set(), node_id
                while at is not None:
                    names.add(nodes[at]["callFrame"]["functionName"] or "(anonymous)")
                    at = parent.get(at)
                if not counted(names):
                    continue
                name = nodes[node_id]["callFrame"]["functionName"] or "(anonymous)"
                own[name] = own.get(name, 0) + delta
                for n in names:
                    total[n] = total.get(n, 0) + delta
                sampled += delta

        def top(table):
            return [{"function": k, "share": round(v / max(sampled, 1), 4)}
                    for k, v in sorted(table.items(), key=lambda kv: -kv[1])[:80]]
        return top(own), top(total), sampled

    # Only the frames run back to back, not the browser's own work between the scripts.
    own, total, _ = tally(profiles, lambda names: "framesBackToBack" in names)
    # The game's part of a paced frame, as the measurement counts it: not its drawing, nor the
    # frame handler's trace line.
    paced_own, paced_total, paced_us = tally(paced_profiles, lambda names: any(
        "WebBackend::frame(" in n for n in names) and not any(
        n.startswith(("engine::Renderer::beginFrame", "engine::Renderer::endFrame")) or "RunWeb" in n
        for n in names))

    result = {"frame_ms_while_counting": round(took / counted, 4),
              "calls_into_javascript_per_frame": calls, "calls_into_javascript_per_paced_frame": paced_calls,
              "own_time": own, "with_callees": total,
              "paced_game_ms_sampled": round(paced_us / 1000 / max(paced_sampled_frames, 1), 4),
              "paced_own_time": paced_own, "paced_with_callees": paced_total}
    with open(os.path.join(out, "profile.json"), "w") as f:
        json.dump(result, f, indent=1)
    print("calls into JavaScript a back-to-back run frame:")
    for c in calls[:30]:
        print(f"  {c['per_frame']:8.3f}  {c['function']}")
    print("calls into JavaScript a paced frame, besides the drawing's:")
    for c in [c for c in paced_calls if not c["function"].startswith("_gl")][:30]:
        print(f"  {c['per_frame']:8.3f}  {c['function']}")
    print("own time (share of the profile):")
    for c in result["own_time"][:40]:
        print(f"  {100 * c['share']:6.2f} %  {c['function']}")
    print(f"a paced frame's game part, {result['paced_game_ms_sampled']} ms sampled a frame; own time:")
    for c in result["paced_own_time"][:40]:
        print(f"  {100 * c['share']:6.2f} %  {c['function']}")
    print("with what it calls:")
    for c in result["paced_with_callees"][:40]:
        print(f"  {100 * c['share']:6.2f} %  {c['function']}")
    return result


def main():
    args = sys.argv[1:]
    if args[:1] == ["--profile"] and len(args) == 3:
        os.makedirs(args[2], exist_ok=True)
        try:
            profile(args[1], args[2])
        except Failure as failure:
            print(f"web profile failed: {failure}", file=sys.stderr)
            return 1
        return 0
    measuring = args and args[0] == "--measure"
    runs = 10
    if measuring:
        args = args[1:]
        if args[:1] == ["--runs"] and len(args) > 1 and args[1].isdigit() and int(args[1]) >= 2:
            runs, args = int(args[1]), args[2:]
    if len(args) != (3 if not measuring or len(args) == 3 else 2):
        print(__doc__, file=sys.stderr)
        return 2
    url, out = args[:2]
    os.makedirs(out, exist_ok=True)
    try:
        if measuring:
            measure(url, out, native_frame_ms(args[2]) if len(args) == 3 else None, runs)
        else:
            play_checks(url, out)
            online_check(url, out, args[2])
            desktop_check(url, out)
    except Failure as failure:
        print(f"web check failed: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
