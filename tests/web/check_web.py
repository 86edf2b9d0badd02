#!/usr/bin/env python3
"""The web page in headless Chromium, driven through chromedriver (WebDriver).

    check_web.py SITE_DIR ZANT_EXPORT

SITE_DIR is the folder `make web` builds (index.html, web_page.js, zant.js,
zant.wasm, ...), ZANT_EXPORT the native exporter. The page is served from a
local HTTP server (and once opened from its file:// URL). At every key wait
the canvas's pixels must equal, byte for byte, the screen `zant-export
--screens` writes for the same file and keys; real key events are sent to
the page, and the ?file=&keys= parameters are checked against --keys. A
damaged file and a file that is no CGM show what they can, and the page
goes on answering keys and buttons. With the modern screen switched on (and
smooth), at every wait the canvas holds, at the canvas's own size, what
`zant-export --size WxH --colour true --fonts stroke [--smooth]` writes
(the page keeps the stroked fonts). Prints the module's size and the time
to the first picture.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
import zlib

TIMEOUT = 60  # seconds for any one thing the page must do

# WebDriver key values of the keys a key script names.
WEBDRIVER_KEYS = {
    "Enter": "\ue007", "Space": " ", "Esc": "\ue00c",
    "KP+": "\ue025", "KP-": "\ue027",
    "Left": "\ue012", "Up": "\ue013", "Right": "\ue014", "Down": "\ue015",
    "Home": "\ue011", "End": "\ue010", "PgUp": "\ue00e", "PgDn": "\ue00f", "BackSpace": "\ue003",
    "F1": "\ue031",
}

failures = []


def check(condition, what):
    if condition:
        print("ok   " + what)
    else:
        print("FAIL " + what)
        failures.append(what)
    return condition


# --- PNG files as zant-export writes them (palette or RGB, 8 bits or fewer) ---

def read_png(path):
    """The picture's pixels as (width, height, RGB bytes)."""
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


def decode_png(data, path):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos = 8
    idat = b""
    palette = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert interlace == 0 and colour in (2, 3, 6), (path, colour, interlace)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    channels = {2: 3, 3: 1, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 255
        rows.append(bytes(line))
        previous = line
    out = bytearray()
    for line in rows:
        if colour == 2:
            out += line[:width * 3]
            continue
        if colour == 6:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
            continue
        per_byte = 8 // depth
        for x in range(width):
            byte = line[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            index = (byte >> shift) & ((1 << depth) - 1)
            out += palette[index * 3:index * 3 + 3]
    return width, height, bytes(out)


def export_screens(zant_export, directory, keys, cgm, extra=()):
    os.makedirs(directory, exist_ok=True)
    subprocess.run([zant_export, "--screens", "--out", directory, "--keys", keys, *extra, cgm],
                   check=True, stdout=subprocess.DEVNULL)
    return sorted(os.path.join(directory, n) for n in os.listdir(directory) if n.endswith(".png"))


# --- WebDriver -------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    def __init__(self, workdir):
        self.port = free_port()
        driver = shutil.which("chromedriver")
        chromium = shutil.which("chromium")
        if not driver or not chromium:
            sys.exit("check_web: chromium and chromedriver must be on PATH "
                     "(scripts/install-deps.sh --web)")
        self.log = open(os.path.join(workdir, "chromedriver.log"), "w")
        self.driver = subprocess.Popen([driver, "--port=%d" % self.port],
                                       stdout=self.log, stderr=subprocess.STDOUT)
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + os.path.join(workdir, "profile"),
                "--window-size=1100,900"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        deadline = time.time() + TIMEOUT
        while True:
            try:
                self.request("GET", "/status")
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.1)
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args}}}}
        self.session = self.request("POST", "/session", capabilities)["sessionId"]

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data,
                                     method=method,
                                     headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=TIMEOUT + 30) as response:
            return json.loads(response.read() or b"{}").get("value")

    def command(self, method, path, body=None):
        return self.request(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self.command("POST", "/url", {"url": url})

    def run(self, script, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def keys(self, text):
        actions = []
        for ch in text:
            actions += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard",
                                                       "actions": actions}]})

    def window_size(self, width, height):
        self.command("POST", "/window/rect", {"width": width, "height": height})

    def state(self):
        return self.run("return zantPage.state();")

    def wait_for(self, what, condition):
        deadline = time.time() + TIMEOUT
        while True:
            try:
                state = self.state()
            except urllib.error.HTTPError:
                state = None  # the page is not there yet
            if state is not None and condition(state):
                return state
            if time.time() > deadline:
                raise TimeoutError("%s; the page says %r" % (what, state))
            time.sleep(0.02)

    def canvas(self):
        """The canvas as (width, height, RGB bytes)."""
        result = self.run("""
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
              rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 0x8000)
              s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];""")
        return result[0], result[1], base64.b64decode(result[2])

    def close(self):
        try:
            self.request("DELETE", "/session/" + self.session)
        finally:
            self.driver.terminate()
            self.driver.wait(10)
            self.log.close()


def same_picture(actual, expected):
    if actual[:2] != expected[:2]:
        return "size %dx%d, expected %dx%d" % (actual[0], actual[1], expected[0], expected[1])
    if actual[2] != expected[2]:
        differing = sum(1 for i in range(0, len(actual[2]), 3)
                        if actual[2][i:i + 3] != expected[2][i:i + 3])
        return "%d pixels differ" % differing
    return None


def wait_idle(browser, number):
    return browser.wait_for("wait %d" % number, lambda s: s["waits"] >= number and s["idle"])


def check_waits_with_real_keys(browser, base_url, screens, keys, label, before=None):
    """Opens the sample, and at each wait compares the canvas with the
    exporter's screen, then types the next key."""
    browser.open(base_url + "index.html?screen=pc")
    browser.wait_for("the module loads", lambda s: s["loaded"])
    if before:
        before()
    for number, path in enumerate(screens, start=1):
        state = wait_idle(browser, number)
        problem = same_picture(browser.canvas(), read_png(path))
        if not check(problem is None and state["waits"] == number,
                     "%s: wait %d shows %s (%s)" % (label, number, os.path.basename(path),
                                                    problem or "picture %d" % state["picture"])):
            return
        if number <= len(keys):
            browser.keys(WEBDRIVER_KEYS.get(keys[number - 1], keys[number - 1].lower()))
    state = browser.wait_for("the run ends", lambda s: s["ended"] and not s["running"])
    check(state["waits"] == len(screens), "%s: the run ends after %d waits" % (label, len(screens)))


def switch_on(browser, *ids):
    for name in ids:
        browser.run("const box = document.getElementById(arguments[0]);"
                    "if (!box.checked) box.click();", name)


def check_modern_screen(browser, base_url, zant_export, workdir, sample, keys, smooth):
    """The modern screen at the size of the canvas's area, at each wait as
    zant-export draws it at that size."""
    browser.window_size(1400, 1300)
    browser.open(base_url + "index.html?screen=pc")
    browser.wait_for("the module loads", lambda s: s["loaded"])
    switch_on(browser, *(["modern", "smooth"] if smooth else ["modern"]))
    state = browser.wait_for("the modern screen's first wait",
                             lambda s: s["idle"] and s["waits"] == 1 and s["modern"] and
                             s["modern"]["smooth"] == smooth)
    width, height = state["modern"]["width"], state["modern"]["height"]
    room = browser.run("const r = document.getElementById('stage').getBoundingClientRect();"
                       "return [document.documentElement.clientWidth, window.innerHeight - r.top];")
    check(width > 1300 and abs(width - room[0]) < 40 and height < room[1],
          "modern screen: %dx%d fills the width of a page %r" % (width, height, room))
    # The page keeps the stroked fonts (it has no outline fonts).
    extra = ["--size", "%dx%d" % (width, height), "--colour", "true", "--fonts", "stroke"] + \
        (["--smooth"] if smooth else [])
    label = "modern screen %dx%d%s" % (width, height, ", smooth" if smooth else "")
    screens = export_screens(zant_export, os.path.join(workdir, label.replace(" ", "-")),
                             ",".join(keys), sample, extra)
    # The modern viewer keeps the last picture: the run ends at Escape.
    for number, path in enumerate(screens, start=1):
        state = wait_idle(browser, number)
        problem = same_picture(browser.canvas(), read_png(path))
        if not check(problem is None, "%s: wait %d shows %s (%s)" % (label, number, os.path.basename(path),
                                                                    problem or "same")):
            return
        if number <= len(keys):
            browser.keys(WEBDRIVER_KEYS.get(keys[number - 1], keys[number - 1].lower()))
    print("     %s: the first wait %.0f ms after the run started" % (label, state["runFirstWaitMs"]))


def check_navigation(browser, base_url, zant_export, workdir, sample):
    """The keys and buttons that go between pictures, the key help, the
    wheel, a drag and the strip of thumbnails, on the 16-colour screen, each
    against the screens zant-export writes for the same keys."""
    keys = ["End", "PgUp", "BackSpace", "Home", "PgDn", "KP+", "0", "Esc"]
    screens = export_screens(zant_export, os.path.join(workdir, "navigation"), ",".join(keys), sample)
    check_waits_with_real_keys(browser, base_url, screens, keys, "sample, moving between pictures")
    whole = export_screens(zant_export, os.path.join(workdir, "whole"), "Space,Space,Space,Space,Esc",
                           sample)
    zoomed = export_screens(zant_export, os.path.join(workdir, "zoomed"), "KP+,Esc", sample)

    browser.open(base_url + "index.html?screen=pc")
    state = wait_idle(browser, 1)
    check(browser.run("return document.title;") == "ZANT - sample.cgm - picture 1 of 8",
          "the page's title: %r" % browser.run("return document.title;"))
    # The buttons: Last, then Previous.
    for label, picture in (("Last", 8), ("Previous", 7), ("First", 1), ("Next", 2)):
        waits = state["waits"]
        browser.run("for (const b of document.querySelectorAll('#navigation button'))"
                    "  if (b.textContent === arguments[0]) b.click();", label)
        state = browser.wait_for("the %s button" % label,
                                 lambda s, w=waits: s["idle"] and s["waits"] > w)
        check(state["picture"] == picture, "the %s button shows picture %d, not %r"
              % (label, picture, state["picture"]))
    # A thumbnail: picture 5, as the viewer shows it.
    count = browser.run("return document.querySelectorAll('#strip button').length;")
    check(count == 8, "the strip has %r thumbnails, not 8" % count)
    waits = state["waits"]
    browser.run("document.querySelector('#strip button[data-picture=\"5\"]').click();")
    state = browser.wait_for("the thumbnail of picture 5", lambda s: s["idle"] and s["waits"] > waits)
    check(state["picture"] == 5 and same_picture(browser.canvas(), read_png(whole[4])) is None,
          "thumbnail 5: picture %r" % state["picture"])
    # The key help over the picture, and ? again closes it.
    waits = state["waits"]
    browser.keys("?")
    state = browser.wait_for("the key help", lambda s: s["idle"] and s["waits"] > waits)
    check(same_picture(browser.canvas(), read_png(whole[4])) is not None, "? shows the key help")
    waits = state["waits"]
    browser.keys("?")
    state = browser.wait_for("the key help closed", lambda s: s["idle"] and s["waits"] > waits)
    check(same_picture(browser.canvas(), read_png(whole[4])) is None, "? again closes the key help")
    # The wheel at the middle of the picture zooms in as keypad + does; a
    # drag then moves the view; 1 shows the whole picture again.
    browser.run("document.querySelector('#navigation button').click();")  # First
    state = browser.wait_for("the first picture again", lambda s: s["idle"] and s["picture"] == 1)
    waits = state["waits"]
    browser.run("""
        const c = document.getElementById('screen');
        const r = c.getBoundingClientRect();
        // Whole CSS pixels that the page takes to the screen's middle.
        c.dispatchEvent(new WheelEvent('wheel', {deltaY: -100,
                                                 clientX: Math.ceil(r.left + r.width / 2 - 0.5),
                                                 clientY: Math.ceil(r.top + r.height / 2 - 0.5),
                                                 bubbles: true, cancelable: true}));""")
    state = browser.wait_for("the wheel's zoom", lambda s: s["idle"] and s["waits"] > waits)
    check(same_picture(browser.canvas(), read_png(zoomed[1])) is None,
          "the wheel at the middle zooms in as keypad +")
    waits = state["waits"]
    browser.run("""
        const c = document.getElementById('screen');
        const r = c.getBoundingClientRect();
        const at = (type, x) => c.dispatchEvent(new PointerEvent(type, {pointerId: 7, button: 0,
            clientX: r.left + x, clientY: r.top + r.height / 2, bubbles: true}));
        at('pointerdown', r.width / 2);
        at('pointermove', r.width / 2 + 30);
        at('pointermove', r.width / 2 + 60);
        at('pointerup', r.width / 2 + 60);""")
    state = browser.wait_for("the drag", lambda s: s["idle"] and s["waits"] > waits)
    moved = browser.canvas()
    check(state["picture"] == 1 and same_picture(moved, read_png(zoomed[1])) is not None and
          same_picture(moved, read_png(whole[0])) is not None, "a drag moves the zoomed view")
    waits = state["waits"]
    browser.keys("1")
    state = browser.wait_for("the whole picture", lambda s: s["idle"] and s["waits"] > waits)
    check(same_picture(browser.canvas(), read_png(whole[0])) is None, "1 shows the whole picture")
    # A click that does not drag goes on, as Space.
    browser.run("""
        const c = document.getElementById('screen');
        const r = c.getBoundingClientRect();
        for (const type of ['pointerdown', 'pointerup'])
          c.dispatchEvent(new PointerEvent(type, {pointerId: 8, button: 0, clientX: r.left + 50,
                                                  clientY: r.top + 50, bubbles: true}));""")
    state = browser.wait_for("the click", lambda s: s["idle"] and s["picture"] == 2)

    # The page opens in the modern mode, fitted to its area, the last
    # picture staying until Escape.
    browser.open(base_url + "index.html")
    state = wait_idle(browser, 1)
    check(state["modern"] is not None and state["width"] == state["modern"]["width"],
          "the page opens on the modern screen: %r" % state["modern"])
    browser.keys(WEBDRIVER_KEYS["End"])
    state = browser.wait_for("the last picture", lambda s: s["idle"] and s["picture"] == 8)
    waits = state["waits"]
    browser.keys(" ")
    state = browser.wait_for("the last picture stays", lambda s: s["idle"] and s["waits"] > waits)
    check(not state["ended"] and state["picture"] == 8, "modern: Space at the last picture keeps it")
    browser.keys(WEBDRIVER_KEYS["Esc"])
    browser.wait_for("the run ends", lambda s: s["ended"])


def main():
    site, zant_export = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    workdir = tempfile.mkdtemp(prefix="zant-web-")
    sample = os.path.join(site, "sample.cgm")
    with open(sample, "rb") as f:
        sample_bytes = f.read()
    served = os.path.join(workdir, "served")
    shutil.copytree(site, served)
    # A damaged copy of the sample (cut inside its second picture's body) and
    # bytes that are no CGM at all, served beside the page.
    with open(os.path.join(served, "damaged.cgm"), "wb") as f:
        f.write(sample_bytes[:len(sample_bytes) * 2 // 3])
    with open(os.path.join(served, "noise.cgm"), "wb") as f:
        f.write(bytes((i * 73 + 11) % 256 for i in range(4000)))

    handler = functools.partial(QuietHandler, directory=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base_url = "http://127.0.0.1:%d/" % server.server_address[1]

    browser = Browser(workdir)
    try:
        # Every wait of a run with real key events: zoom, pan, a setting
        # key (the file starts again), a refused key (a beep), the pictures,
        # then Escape.
        keys = ["KP+", "Right", "Down", "KP-", "F", "Left", "x", "Space", "Enter", "Esc"]
        screens = export_screens(zant_export, os.path.join(workdir, "keys"), ",".join(keys), sample)
        check_waits_with_real_keys(browser, base_url, screens, keys, "sample, typed keys")
        state = browser.state()
        print("     first picture after %.0f ms" % state["firstPictureMs"])
        check_navigation(browser, base_url, zant_export, workdir, sample)

        # "Save this picture as PNG" encodes the canvas as it is.
        browser.open(base_url + "index.html?screen=pc")
        wait_idle(browser, 1)
        url = browser.run("return document.getElementById('screen').toDataURL('image/png');")
        saved = decode_png(base64.b64decode(url.split(",", 1)[1]), "the saved picture")
        check(same_picture(saved, read_png(screens[0])) is None,
              "the saved PNG is the screen")

        # A file from the picker, and one dropped on the page.
        drawing = os.path.join(workdir, "Drawing.cgm")
        shutil.copy(sample, drawing)
        picker = browser.command("POST", "/element", {"using": "css selector", "value": "#picker"})
        element = list(picker.values())[0]
        browser.command("POST", "/element/%s/value" % element, {"text": drawing})
        state = browser.wait_for("the picked file", lambda s: s["idle"] and s["file"] == "Drawing.cgm")
        check(state["pictures"] > 1 and same_picture(browser.canvas(), read_png(screens[0])) is None,
              "file picker: Drawing.cgm, picture 1 of %d" % state["pictures"])
        browser.run("""
            const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'dropped.cgm'));
            document.getElementById('stage').dispatchEvent(
                new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));""",
                    base64.b64encode(sample_bytes).decode())
        state = browser.wait_for("the dropped file", lambda s: s["idle"] and s["file"] == "dropped.cgm")
        check(same_picture(browser.canvas(), read_png(screens[0])) is None,
              "dropped file: dropped.cgm, picture 1")

        # Two files dropped together: the prompts between files, drawn on the
        # canvas as the window draws them (Enter skips the first, Space
        # shows the second).
        names = [os.path.join(workdir, "one.cgm"), os.path.join(workdir, "two.cgm")]
        for name in names:
            shutil.copy(sample, name)
        directory = os.path.join(workdir, "prompts")
        subprocess.run([zant_export, "--screens", "--out", directory, "--force", "--keys",
                        "Enter,Space,Esc", *names], check=True, stdout=subprocess.DEVNULL)
        prompts = sorted(os.path.join(directory, n) for n in os.listdir(directory)
                         if n.endswith(".png"))
        browser.run("""
            const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'one.cgm'));
            data.items.add(new File([bytes], 'two.cgm'));
            document.body.dispatchEvent(
                new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));""",
                    base64.b64encode(sample_bytes).decode())
        # The prompt names the file it asks about.
        browser.wait_for("the first prompt",
                         lambda s: s["waits"] == 1 and s["idle"] and s["file"] == "one.cgm" and not s["picture"])
        keys = ["\ue007", " ", "\ue00c"]
        for number, path in enumerate(prompts, start=1):
            state = wait_idle(browser, number)
            problem = same_picture(browser.canvas(), read_png(path))
            check(problem is None, "two files: wait %d shows %s (%s)"
                  % (number, os.path.basename(path), problem or state["file"] or "a prompt"))
            browser.keys(keys[number - 1])
        browser.wait_for("the two files' run ends", lambda s: s["ended"])

        # A key script the viewer cannot read: said on the page.
        browser.open(base_url + "index.html?screen=pc&keys=Space,Nokey")
        state = browser.wait_for("the bad script's message", lambda s: s["ended"])
        check("Nokey" in state["message"], "bad key script: " + state["message"])

        # The EGA screen: 640 x 350, chosen on the page.
        ega = export_screens(zant_export, os.path.join(workdir, "ega"), "M,Esc", sample,
                             ("--adapter", "ega"))
        check_waits_with_real_keys(
            browser, base_url, ega, ["M", "Esc"], "sample on EGA",
            before=lambda: browser.run("""
                const s = document.getElementById('adapter');
                s.value = 'ega'; s.dispatchEvent(new Event('change'));"""))

        # ?file= and ?keys=: the waits the script answers pass by; the one
        # after the script waits for a key and shows what --keys gives there.
        script = "KP+,Up@0,Right,Space,g"
        # The exporter's run with Escape after the script: its last screen is
        # the wait the page's script leaves for a person.
        scripted = export_screens(zant_export, os.path.join(workdir, "script"), script + ",Esc",
                                  sample)
        browser.open(base_url + "index.html?screen=pc&file=sample.cgm&keys=" +
                     urllib.parse.quote(script))
        waits = len(scripted)
        state = wait_idle(browser, waits)
        problem = same_picture(browser.canvas(), read_png(scripted[waits - 1]))
        check(problem is None and state["file"] == "sample.cgm",
              "?file=&keys=: wait %d shows screen %d (%s)" % (waits, waits, problem or "same"))

        # The damaged file: what it holds is shown, the page waits at the
        # picture it ends in, says so, and goes on taking keys and buttons.
        browser.open(base_url + "index.html?screen=pc&file=damaged.cgm")
        for number in range(1, 100):
            state = wait_idle(browser, number)
            if "ends early" in state["message"]:
                break
            browser.keys(" ")
        cut = state["picture"]
        exported = os.path.join(workdir, "damaged")
        os.makedirs(exported)
        subprocess.run([zant_export, "--out", exported, os.path.join(served, "damaged.cgm")],
                       stderr=subprocess.DEVNULL)
        problem = same_picture(browser.canvas(),
                               read_png(os.path.join(exported, "damaged-%03d.png" % cut)))
        check(problem is None, "damaged file: picture %d as far as it goes, as zant-export "
                               "writes it (%s)" % (cut, problem or "same"))
        browser.keys("\ue00c")
        browser.wait_for("the damaged file's run ends", lambda s: s["ended"])
        browser.run("document.getElementById('sample').click();")
        state = browser.wait_for("the sample after the damaged file",
                                 lambda s: s["idle"] and s["file"] == "sample.cgm")
        check(same_picture(browser.canvas(), read_png(screens[0])) is None,
              "damaged file: the page stays responsive (the sample opens after it)")

        # Bytes that are no CGM: the viewer's message on the canvas's text
        # screen.
        browser.open(base_url + "index.html?screen=pc&file=noise.cgm")
        state = browser.wait_for("the message about noise.cgm", lambda s: s["ended"])
        width, height, pixels = browser.canvas()
        check(width == 640 and height == 480 and pixels.count(b"\xaa\xaa\xaa") > 100,
              "noise: 'is not a CGM file' on the text screen")

        # A file that is not there: the viewer's not-found message.
        browser.open(base_url + "index.html?file=missing.cgm")
        state = browser.wait_for("the message about missing.cgm", lambda s: s["ended"])
        check("cannot read missing.cgm" in state["message"], "missing file: the page says why")

        # From the file:// URL: the module from its script, the bundled sample.
        browser.open("file://" + os.path.join(served, "index.html") + "?screen=pc")
        state = wait_idle(browser, 1)
        check(same_picture(browser.canvas(), read_png(screens[0])) is None,
              "file:// URL: the sample's first picture")
        print("     first picture after %.0f ms from the file:// URL" % state["firstPictureMs"])

        # The modern screen, sharp and smooth, then off again: the 16-colour
        # screen as before.
        check_modern_screen(browser, base_url, zant_export, workdir, sample,
                            ["KP+", "Right", "F", "Space", "Enter", "Esc"], smooth=False)
        check_modern_screen(browser, base_url, zant_export, workdir, sample,
                            ["KP+", "Space", "Esc"], smooth=True)
        # A smaller window: the picture is drawn again at the canvas's new
        # size, in the same run.
        browser.run("document.getElementById('smooth').click();")
        state = browser.wait_for("the modern screen, sharp",
                                 lambda s: s["idle"] and s["waits"] == 1 and s["modern"] and
                                 not s["modern"]["smooth"])
        before = (state["modern"]["width"], state["modern"]["height"])
        browser.window_size(1100, 900)
        state = browser.wait_for("the modern screen in a smaller window",
                                 lambda s: s["idle"] and s["waits"] >= 2 and
                                 (s["width"], s["height"]) != before)
        size = (state["width"], state["height"])
        small = export_screens(zant_export, os.path.join(workdir, "modern-small"), "Esc", sample,
                               ("--size", "%dx%d" % size, "--colour", "true", "--fonts", "stroke"))
        problem = same_picture(browser.canvas(), read_png(small[0]))
        check(size[0] < before[0] and problem is None,
              "modern screen after the window shrinks: %dx%d (%s)" % (size + (problem or "same",)))
        browser.run("document.getElementById('modern').click();")
        state = browser.wait_for("the 16-colour screen again",
                                 lambda s: s["idle"] and s["waits"] == 1 and s["modern"] is None)
        check(same_picture(browser.canvas(), read_png(screens[0])) is None,
              "modern screen off: the 16-colour screen's first picture")
    finally:
        browser.close()
        server.shutdown()

    wasm = os.path.getsize(os.path.join(site, "zant.wasm"))
    script_size = os.path.getsize(os.path.join(site, "zant.js")) + \
        os.path.getsize(os.path.join(site, "web_page.js"))
    print("     zant.wasm %d bytes, zant.js + web_page.js %d bytes" % (wasm, script_size))
    if failures:
        print("%d check(s) failed; chromedriver's log is in %s" % (len(failures), workdir))
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    sys.exit(main())
