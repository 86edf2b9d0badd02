#!/usr/bin/env python3
"""The page's linked objects in headless Chromium (the WebDriver of
check_web.py).

    check_links.py SITE_DIR ZANT_EXPORT [SCREENSHOT_DIR]

Served beside the page: two small WebCGM files written here (layers,
screentips, several links, a link to another picture and one to another
file) and the corpus's AppStructure-region and interact-pick-BE-01. The
pointer hovers over objects (their screentips), clicks them (the link menu,
a web link opened as its behaviour says, another picture and another file
opened with their fragments), the page is opened with a fragment in its
address, and layers are switched off in the side panel. The page's shown
selection and highlighting are checked, and at each wait the canvas must be
the screen zant-export --screens writes for the keys that reach the same
picture and view. With SCREENSHOT_DIR, screenshots of the page are kept there.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_web  # noqa: E402
from check_web import Browser, check, read_png, same_picture  # noqa: E402

# --- a small binary CGM writer (16-bit integers and VDC, 8-bit colours) ---


def element(cls, ident, params=b""):
    n = len(params)
    if n < 31:
        head = struct.pack(">H", (cls << 12) | (ident << 5) | n)
    else:
        head = struct.pack(">HH", (cls << 12) | (ident << 5) | 31, n)
    return head + params + (b"\0" if n % 2 else b"")


def string(text):
    data = text.encode("utf-8")
    return bytes([len(data)]) + data


def ints(*values):
    return b"".join(struct.pack(">h", v) for v in values)


def sdr_strings(*values):
    return ints(14, len(values)) + b"".join(string(v) for v in values)


def aps_attribute(kind, *values):
    return element(9, 1, string(kind) + string_bytes(sdr_strings(*values)))


def string_bytes(data):
    return bytes([len(data)]) + data


def begin_aps(ident, kind):
    return element(0, 21, string(ident) + string(kind) + ints(0))


def square(ident, x, y, attributes):
    return (begin_aps(ident, "grobject") + b"".join(attributes) + element(0, 22) +
            element(4, 11, ints(x, y, x + 100, y + 100)) + element(0, 23))


def layer(ident, name, body):
    return begin_aps(ident, "layer") + aps_attribute("layername", name) + element(0, 22) + body + element(0, 23)


def metafile(pictures):
    out = element(0, 1, string("LINKS")) + element(1, 1, ints(4))
    for n, body in enumerate(pictures, start=1):
        out += element(0, 3, string("pic%d" % n)) + element(2, 6, ints(0, 0, 639, 479)) + element(0, 4)
        out += element(5, 34, bytes([2, 255, 0, 0, 0, 200, 0]))  # 2 red, 3 green
        out += element(5, 22, ints(1)) + element(5, 23, bytes([2]))
        out += body + element(0, 5)
    return out + element(0, 2)


LINKS = metafile([
    layer("parts", "Parts", square("part", 100, 100, [
        aps_attribute("screentip", "Part A"),
        aps_attribute("linkuri", "#pictseqno(2).id(callout,zoom+newHighlight)", "The callout", ""),
        aps_attribute("linkuri", "https://example.org/part", "Its page", "_blank")])) +
    element(5, 23, bytes([3])) +
    layer("notes", "Notes", square("note", 400, 300, [aps_attribute("screentip", "A note")])),
    square("callout", 450, 50, [
        aps_attribute("name", "Callout"), aps_attribute("content", "M6 bolt"),
        aps_attribute("linkuri", "other.cgm#id(far)", "Elsewhere", "")]),
])
OTHER = metafile([square("far", 250, 250, [aps_attribute("screentip", "Far away")])])

# --- the page --------------------------------------------------------------


def canvas_point(browser, x, y):
    """The viewport point of canvas pixel (x, y)."""
    return browser.run("""
        const c = document.getElementById('screen'), b = c.getBoundingClientRect();
        return [b.left + (arguments[0] + 0.5) * b.width / c.width,
                b.top + (arguments[1] + 0.5) * b.height / c.height];""", x, y)


def pointer(browser, kind, x, y):
    """A mouse move, or a click (the button down and up without a drag), at
    canvas pixel (x, y)."""
    at = canvas_point(browser, x, y)
    browser.run("""const c = document.getElementById('screen');
        const types = arguments[0] === 'click' ? ['pointerdown', 'pointerup'] : ['mousemove'];
        for (const type of types)
          c.dispatchEvent(new PointerEvent(type, {pointerId: 9, button: 0, clientX: arguments[1],
                                                  clientY: arguments[2], bubbles: true}));""",
                kind, at[0], at[1])


def objects(browser):
    return browser.run("return zantObjects.state();")


def settled(browser, what, picture, file=None):
    """Waits for the run to wait at `picture` with its objects known."""
    def ready(s):
        if not (s["idle"] and s["picture"] == picture and (file is None or s["file"] == file)):
            return False
        o = objects(browser)
        return o["open"] and not o["stale"] and o["picture"] == picture
    browser.wait_for(what, ready)
    return objects(browser)


def highlight_pixels(browser):
    return browser.run("""
        const c = document.getElementById('highlight');
        if (!c.width) return 0;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 80 && d[i + 3] > 0) ++n;
        return n;""")


def keys_for(picture, view):
    keys = ["Space"] * (picture - 1) + ["KP+"] * view[0]
    keys += ["Right" if view[1] > 0 else "Left"] * abs(view[1])
    keys += ["Up" if view[2] > 0 else "Down"] * abs(view[2])
    return keys


def exported(zant_export, workdir, name, cgm, keys):
    directory = os.path.join(workdir, name)
    screens = check_web.export_screens(zant_export, directory, ",".join(keys + ["Esc"]), cgm)
    return read_png(screens[len(keys)])


def screenshot(browser, directory, name):
    if not directory:
        return
    data = browser.command("GET", "/screenshot")
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))
    print("     screenshot " + path)


def main():
    site, zant_export = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shots = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="zant-links-")
    served = os.path.join(workdir, "served")
    shutil.copytree(site, served)
    for name, data in (("links.cgm", LINKS), ("other.cgm", OTHER)):
        with open(os.path.join(served, name), "wb") as f:
            f.write(data)
    corpus = subprocess.run(["bash", os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "corpus-dir")],
                            capture_output=True, text=True).stdout.strip()
    webcgm = os.path.join(corpus, "webcgm-nondefault")
    corpus_files = ["AppStructure-region.cgm", "interact-pick-BE-01.cgm"]
    have_corpus = all(os.path.exists(os.path.join(webcgm, n)) for n in corpus_files)
    if have_corpus:
        for name in corpus_files:
            shutil.copy(os.path.join(webcgm, name), served)
    links = os.path.join(served, "links.cgm")

    handler = functools.partial(check_web.QuietHandler, directory=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    stub_open = "window.open = function (u, t) { window.zantOpened = [u, t]; return null; };"

    browser = Browser(workdir)
    try:
        browser.open(base + "?screen=pc&file=links.cgm")
        settled(browser, "links.cgm, picture 1", 1)
        browser.run(stub_open)

        # Hovering: the screentip under the pointer, none beside the objects.
        pointer(browser, "mousemove", 150, 479 - 150)
        check(objects(browser)["tooltip"] == "Part A", "hover over the part: its screentip")
        screenshot(browser, shots, "links-tooltip.png")
        pointer(browser, "mousemove", 20, 20)
        check(objects(browser)["tooltip"] == "", "hover beside the objects: no screentip")

        # A click on an object of two links: a menu titled by their titles,
        # the selection shown; the web link opens in a new tab.
        pointer(browser, "click", 150, 479 - 150)
        state = objects(browser)
        check(state["menu"] == ["The callout", "Its page"], "two links: the menu %r" % state["menu"])
        check(state["selection"] == "Selected: part", "the selection shown: %r" % state["selection"])
        check(highlight_pixels(browser) > 0, "the selected part is highlighted")
        screenshot(browser, shots, "links-menu.png")
        browser.run("document.querySelector('#link-menu button[data-link=\"1\"]').click();")
        opened = browser.run("return window.zantOpened || null;")
        check(opened == ["https://example.org/part", "_blank"], "the web link in a new tab: %r" % (opened,))

        # The link to another picture: picture 2, zoomed to the callout and
        # highlighting it, the canvas as the keys to that view draw it.
        pointer(browser, "click", 150, 479 - 150)
        browser.run("document.querySelector('#link-menu button[data-link=\"0\"]').click();")
        state = settled(browser, "the callout's picture", 2)
        check(state["view"][0] > 0 and state["highlighted"] == [0],
              "the link to picture 2: view %r, highlighted %r" % (state["view"], state["highlighted"]))
        check(state["selection"] == "Selected: callout (Callout)", "the selection: %r" % state["selection"])
        expected = exported(zant_export, workdir, "callout", links, keys_for(2, state["view"]))
        problem = same_picture(browser.canvas(), expected)
        check(problem is None, "the zoomed callout is drawn as the keys draw it (%s)" % (problem or "same"))
        check(highlight_pixels(browser) > 0, "the callout is highlighted")
        screenshot(browser, shots, "links-zoomed-highlight.png")

        # Searching by content.
        browser.run("const s = document.getElementById('object-search'); s.value = 'BOLT';"
                    "s.dispatchEvent(new Event('input'));")
        found = browser.run("return Array.from(document.querySelectorAll('#found button'))"
                            ".map(b => b.textContent);")
        check(found == ["callout (Callout)"], "search by content: %r" % found)

        # The fragment in the page's address.
        browser.open(base + "?screen=pc&file=links.cgm#pictseqno(2).id(callout,zoom+newHighlight)")
        state = settled(browser, "the fragment in the address", 2)
        check(state["highlighted"] == [0] and state["view"][0] > 0,
              "?file=links.cgm#pictseqno(2).id(callout,...): picture 2 zoomed, highlighted")
        problem = same_picture(browser.canvas(), expected)
        check(problem is None, "the address's fragment draws the zoomed view (%s)" % (problem or "same"))

        # A link to another file: it opens in the page with its fragment.
        browser.open(base + "?screen=pc&file=links.cgm&again#pictseqno(2)")
        settled(browser, "picture 2 again", 2)
        pointer(browser, "click", 500, 479 - 100)
        state = settled(browser, "other.cgm", 1, "other.cgm")
        check(state["highlighted"] == [0] and state["selection"] == "Selected: far",
              "the link to other.cgm#id(far): %r %r" % (state["highlighted"], state["selection"]))

        # The layer panel: the notes switched off are not drawn, nor found.
        browser.open(base + "?screen=pc&file=links.cgm")
        state = settled(browser, "links.cgm again", 1)
        names = [l["name"] for l in state["layers"]]
        check(names == ["Parts", "Notes"], "the layers listed: %r" % names)
        before = browser.canvas()
        browser.run("document.querySelector('#layers input[data-layer=\"Notes\"]').click();")
        browser.wait_for("the run without the notes", lambda s: s["idle"] and s["waits"] >= 1 and
                         objects(browser)["hidden"] == ["Notes"] and not objects(browser)["stale"])
        after = browser.canvas()
        width = after[0]
        note = (479 - 350) * width * 3 + 450 * 3
        part = (479 - 150) * width * 3 + 150 * 3
        check(before[2][note:note + 3] != after[2][note:note + 3] and
              after[2][note:note + 3] == after[2][0:3] and before[2][part:part + 3] == after[2][part:part + 3],
              "the notes' layer off: the note is gone, the part is still there")
        pointer(browser, "mousemove", 450, 479 - 350)
        check(objects(browser)["tooltip"] == "", "a hidden layer's object has no screentip")
        state = objects(browser)
        check([l["shown"] for l in state["layers"]] == [True, False], "the panel shows the notes hidden")
        screenshot(browser, shots, "links-layers.png")

        # Zoomed by the user's own key: the objects are not where they were,
        # so nothing is picked until the next picture.
        waits = browser.state()["waits"]
        browser.run("document.getElementById('frame').focus();")
        browser.keys(check_web.WEBDRIVER_KEYS["KP+"])
        browser.wait_for("the zoom key's wait", lambda s: s["idle"] and s["waits"] > waits and objects(browser)["stale"])
        pointer(browser, "mousemove", 150, 479 - 150)
        check(objects(browser)["tooltip"] == "", "zoomed by a key: nothing is picked")
        browser.keys(" ")
        settled(browser, "picture 2 after the zoom", 2)
        pointer(browser, "mousemove", 500, 479 - 100)
        check(objects(browser)["tooltip"] == "Callout", "the next picture: its objects are found again")

        if have_corpus:
            # The corpus's fleet: a plane's screentip over its engine (small
            # on the 16-colour screen: its middle is within reach of its line).
            browser.open(base + "?screen=pc&file=AppStructure-region.cgm")
            settled(browser, "AppStructure-region", 1)
            # The middle of one of plane 3's engines.
            boxes = objects(browser)["boxes"]
            plane = next(i for i, e in enumerate(boxes) if e["id"] == "plane_3")
            engine = next(e for e in boxes if e["parent"] == plane)
            p = engine["pixels"]
            pointer(browser, "mousemove", (p[0] + p[2]) // 2, (p[1] + p[3]) // 2)
            tip = objects(browser)["tooltip"]
            check(tip == "Plane 3 of 6", "AppStructure-region: the plane's screentip over its engine (%r)" % tip)
            screenshot(browser, shots, "links-corpus-fleet.png")

            # interact-pick-BE-01 on the page's own (modern) screen: the filled
            # cylinder's link, opened in this tab (a click inside the
            # line-drawn one finds nothing).
            browser.open(base + "?file=interact-pick-BE-01.cgm")
            settled(browser, "interact-pick-BE-01", 1)
            browser.run(stub_open)
            boxes = {e["id"]: e["pixels"] for e in objects(browser)["boxes"]}
            p = boxes["leftCylinder"]
            pointer(browser, "click", (p[0] + p[2]) // 2, (p[1] + p[3]) // 2)
            check(browser.run("return window.zantOpened || null;") is None and
                  objects(browser)["selection"] == "", "interact-pick-BE-01: inside the line object nothing is picked")
            p = boxes["rightCylinder"]
            pointer(browser, "click", (p[0] + p[2]) // 2, (p[1] + p[3]) // 2)
            opened = browser.run("return window.zantOpened || null;")
            check(opened is not None and opened[0].endswith("/interact-pick-BE-01-target.html") and
                  opened[1] == "_self", "interact-pick-BE-01: the fill object's page in this tab: %r" % (opened,))
            state = objects(browser)
            check(state["selection"] == "Selected: rightCylinder", "the selection: %r" % state["selection"])

        # The modern screen: the objects are found where its larger
        # canvas draws them.
        browser.open(base + "?screen=pc&file=links.cgm")
        settled(browser, "links.cgm for the modern screen", 1)
        browser.run("document.getElementById('modern').click();")
        browser.wait_for("the modern screen", lambda s: s["idle"] and s["modern"] is not None and
                         objects(browser)["open"] and not objects(browser)["stale"])
        size = browser.canvas()[:2]

        def middle(name):
            p = next(e["pixels"] for e in objects(browser)["boxes"] if e["id"] == name)
            return (p[0] + p[2]) // 2, (p[1] + p[3]) // 2
        pointer(browser, "mousemove", *middle("part"))
        check(objects(browser)["tooltip"] == "Part A",
              "modern screen %dx%d: the part's screentip where it is drawn" % size)
        # Smooth: drawn at four times the size, found at the canvas's.
        browser.run("document.getElementById('smooth').click();")
        browser.wait_for("the smooth screen", lambda s: s["idle"] and s["modern"] and s["modern"]["smooth"] and
                         objects(browser)["open"] and not objects(browser)["stale"])
        pointer(browser, "mousemove", *middle("note"))
        check(objects(browser)["tooltip"] == "A note", "smooth modern screen: the note's screentip")
    finally:
        browser.close()
        server.shutdown()

    if check_web.failures:
        print("%d check(s) failed; chromedriver's log is in %s" % (len(check_web.failures), workdir))
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
