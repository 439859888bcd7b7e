#!/usr/bin/env python3
"""The browser build, end to end: the page in headless chromium as a phone in landscape, played by touch.

    web/test/browser-test.py [SITE] [OUT]     # SITE: build-web/site, OUT: build-web/browser-test

Serves SITE on a free local port, plays menu -> level 1 -> bus -> driving with touch events only, checks
pause on a hidden tab, the portrait notice, the canvas size, progress kept across a reload, a reload with
the server stopped (the service worker's cache) and the screenshots, then prints the start-up and
frame-rate figures. One line a step; exit 0 only when every check passed. On a failure the last
screenshot and the page's console lines are saved into OUT.
"""
import base64
import json
import math
import os
import re
import shutil
import signal
import socket
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import chromium  # noqa: E402
import devtools  # noqa: E402
import picture  # noqa: E402
import serve as serve_page  # noqa: E402  (web/serve.py, the page's own local server)

import stamping  # noqa: E402

# web/stamp-site.py, which makes the site from the link's files: the test makes a second build with it.
stamp_site = stamping.load()

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WHOLE_TEST_SECONDS = 300

# A phone held sideways; the canvas is 1280x720 device pixels, which SwiftShader draws at a usable rate.
LANDSCAPE = dict(width=640, height=360, deviceScaleFactor=2, mobile=True,
                 screenOrientation={"type": "landscapePrimary", "angle": 90})
# The phone the frame rate is measured on: wider, so more of the town is in view.
WIDE_PHONE = dict(LANDSCAPE, width=800)
DRIVE_SECONDS = 5.0
FPS_AIM = 30
PORTRAIT = dict(width=360, height=640, deviceScaleFactor=2, mobile=True,
                screenOrientation={"type": "portraitPrimary", "angle": 0})

# Where the buttons sit, as fractions of the canvas (the UI is laid out on 1920x1080 and scales with it).
MENU_PLAY = (0.5, 0.78)
LEVEL_1 = (0.28, 0.48)
BUS_NEXT = (0.922, 0.517)
BUS_PLAY = (0.845, 0.866)
HELP_OK = (0.5, 0.81)  # the help page's OK, at the foot of its panel
RESUME = (0.343, 0.53)  # the pause page's green button
GAS = (0.922, 0.806)
# Regions the pictures are checked in (x0, y0, x1, y1 as fractions): the menu's title band and PLAY
# button, the bus selection's PLAY button, and while driving straight off, a patch of sky left of the timer
# and of road left of the bus.
MENU_TITLE = (0.2, 0.07, 0.8, 0.18)
MENU_PLAY_BOX = (0.37, 0.72, 0.63, 0.85)
BUS_PLAY_BOX = (0.74, 0.8, 0.95, 0.93)
BUS_ON_SHOW = (0.25, 0.38, 0.62, 0.65)  # the bus in view: the second one is red
SKY_BOX = (0.28, 0.02, 0.41, 0.11)  # above the farthest roofs the chase view shows
ROAD_BOX = (0.25, 0.78, 0.37, 0.97)
RIGHT_ARROW = (0.208, 0.852)  # RightArrow: bottom left, 200 px square at 300,60


def wheel_point(degrees):
    """A point on the SteeringWheel (380 px circle at 60,60 from the bottom left), 120 px out from its
    centre; 0 degrees is 3 o'clock, -90 is 12 o'clock."""
    a = math.radians(degrees)
    return ((250 + 120 * math.cos(a)) / 1920, (1080 - 250 + 120 * math.sin(a)) / 1080)


# Notes the page clock (0 = navigation start) at the first WebGL 2 draw call, then steps aside.
FIRST_DRAW_JS = """(() => {
  const proto = WebGL2RenderingContext.prototype;
  const originals = {drawArrays: proto.drawArrays, drawElements: proto.drawElements};
  for (const name in originals)
    proto[name] = function (...args) {
      if (window.skyportFirstDrawMs === undefined) window.skyportFirstDrawMs = performance.now();
      for (const n in originals) proto[n] = originals[n];
      return originals[name].apply(this, args);
    };
})();"""


class Failed(Exception):
    def __init__(self, step, expected, seen):
        super().__init__(f"{step}: expected {expected}; saw {seen}")
        self.step, self.expected, self.seen = step, expected, seen


def serve(site, port=0):
    """web/serve.py's server in a thread, knowing its open connections so that stop() can cut them."""
    server = serve_page.make_server(site, port)
    server.live = set()
    process, close = server.process_request, server.shutdown_request

    def process_request(request, address):
        server.live.add(request)
        process(request, address)

    def shutdown_request(request):
        server.live.discard(request)
        close(request)
    server.process_request, server.shutdown_request = process_request, shutdown_request
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def stop(server):
    """As with the network gone: no connection is taken any more, and those the browser opened ahead (and
    would use for the next request) are cut."""
    server.shutdown()
    server.server_close()
    for connection in list(server.live):
        try:
            connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def stats_fields(line):
    return {k: float(v) for k, v in re.findall(r"(\w+)=(-?[\d.]+)", line)}


class Game:
    """The page in one tab: scripts, the console, touches and pictures."""

    def __init__(self, browser, out):
        self.browser, self.tools, self.out = browser, browser.devtools, out
        self.target, self.session = browser.open_page()
        self.last_shot = None
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable")

    def call(self, method, timeout=20.0, **params):
        return self.tools.call(method, self.session, timeout, **params)

    def js(self, expression, timeout=20.0):
        r = self.call("Runtime.evaluate", timeout, expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            details = r["exceptionDetails"]
            raise devtools.DevToolsError(
                f"{expression[:80]}: {details.get('exception', {}).get('description') or details.get('text')}")
        return r["result"].get("value")

    def open(self, method, timeout, **params):
        """Navigates (Page.navigate or Page.reload) and waits for the new document's load event, then for
        the game's console hook in it: nothing is evaluated in a page that is still on its way. Seconds taken,
        or None when the hook did not come within the timeout."""
        started = time.monotonic()
        loads = self.tools.loads
        self.call(method, timeout, **params)
        while self.tools.loads == loads:
            if time.monotonic() - started > timeout:
                return None
            self.tools.pump(0.05)

        def hook():
            try:  # a late navigation of the page answers an error rather than a value: ask again
                return self.js("typeof skyport + typeof skyportTestBeforeReload")
            except devtools.DevToolsError as e:
                return str(e)
        ok, _ = self.until(hook, lambda a: a == "functionundefined", timeout - (time.monotonic() - started),
                           every=0.05)
        return time.monotonic() - started if ok else None

    def sky(self, line):
        return str(self.js(f"skyport({json.dumps(line)})")).strip()

    def numbers(self, line):
        answer = self.sky(line)
        try:
            return [float(v) for v in answer.split()]
        except ValueError:
            raise Failed(f"console '{line}'", "numbers", answer) from None

    def until(self, probe, done, timeout, every=0.1):
        """Asks probe() until done(answer) or the time is up; the answers seen, in order, without repeats."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            answer = probe()
            if not seen or seen[-1] != answer:
                seen.append(answer)
            if done(answer) or time.monotonic() > deadline:
                return done(answer), seen
            self.tools.pump(every)

    def touch(self, kind, fingers):
        """fingers: {id: (fx, fy)} — every finger down after this event (none for touchEnd)."""
        points = []
        box = json.loads(self.js("JSON.stringify(document.querySelector('canvas').getBoundingClientRect())"))
        for finger, (fx, fy) in fingers.items():
            x, y = box["left"] + fx * box["width"], box["top"] + fy * box["height"]
            points.append({"x": x, "y": y, "id": finger, "radiusX": 8, "radiusY": 8, "force": 1})
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, where):
        self.touch("touchStart", {1: where})
        self.tools.pump(0.15)
        self.touch("touchEnd", {})

    def shoot(self, name):
        data = base64.b64decode(self.call("Page.captureScreenshot", 30.0, format="png")["data"])
        path = os.path.join(self.out, name)
        with open(path, "wb") as f:
            f.write(data)
        self.last_shot = data
        return path, picture.decode(data)


PASSED = []


def report(step, seen):
    PASSED.append(step)
    print(f"ok    {step}: {seen}", flush=True)


def check(step, ok, expected, seen):
    if not ok:
        raise Failed(step, expected, seen)
    report(step, seen)


def check_picture(step, pic, regions):
    """Right size, not blank, and each named region test passes; regions: [(what, test(pic) -> (ok, seen))]."""
    scale = LANDSCAPE["deviceScaleFactor"]
    want = (LANDSCAPE["width"] * scale, LANDSCAPE["height"] * scale)
    check(step + " size", (pic.width, pic.height) == want, f"{want[0]}x{want[1]}", f"{pic.width}x{pic.height}")
    deviation, commonest = picture.spread(pic.samples((0, 0, 1, 1), step=8))
    check(step + " not blank", deviation > 12 and commonest < 0.8,
          "brightness spread > 12 and no colour over 80% of the picture",
          f"spread {deviation:.1f}, commonest colour {commonest:.0%}")
    for what, test in regions:
        ok, seen = test(pic)
        check(f"{step} {what}", ok, what, seen)


def whitish(s):
    return min(s) > 215


def dark(s):
    return picture.luma(s) < 80


def greenish(s):
    return s[1] > s[0] + 40 and s[1] > s[2] + 20


def reddish(s):
    return s[0] > s[1] + 80 and s[0] > s[2] + 80


def bluish(s):
    return s[2] > s[0] + 30


def asphalt(s):
    return max(s) - min(s) < 30 and picture.luma(s) < 150


def green_at(box, expect=True):
    def test(p):
        part = picture.share(p.samples(box, step=2), greenish)
        return (part > 0.5) == expect, f"{part:.0%} green in {box}"
    return test


# The worker's caches: the names of the files each holds.
CACHED_FILES_JS = """(async () => {
  const caches_ = {};
  for (const name of (await caches.keys()).filter((n) => n.startsWith('skyport-'))) {
    const requests = await (await caches.open(name)).keys();
    caches_[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
  }
  return JSON.stringify(caches_);
})()"""


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def check_installable(game, site):
    """The browser reads the manifest without a complaint and would install the page: the game's name,
    full screen, landscape, icons of 192 and 512 pixels, and the colours of the page under it."""
    answer = game.call("Page.getAppManifest")
    manifest = json.loads(answer.get("data") or "{}")
    icons = {icon["src"]: (icon["sizes"], png_size(os.path.join(site, icon["src"])))
             for icon in manifest.get("icons", []) if icon["src"].endswith(".png")}
    page = json.loads(game.js("JSON.stringify([document.querySelector('meta[name=theme-color]').content, "
                              "getComputedStyle(document.getElementById('status')).backgroundColor])"))
    want = {"errors": [], "name": "Skyport Shuttle", "display": "fullscreen", "orientation": "landscape",
            "icons": {"icon-192.png": ("192x192", (192, 192)), "icon-512.png": ("512x512", (512, 512))},
            "colours": page}
    seen = {"errors": answer.get("errors"), **{k: manifest.get(k) for k in ("name", "display", "orientation")},
            "icons": icons,
            "colours": [manifest.get("theme_color"), css_rgb(manifest.get("background_color"))]}
    check("the manifest", seen == want, want, seen)
    errors = game.call("Page.getInstallabilityErrors").get("installabilityErrors")
    check("the page can be installed", errors == [], "no installability errors", errors)


def css_rgb(hex_colour):
    """#0b1f33 as the browser's computed style writes it."""
    if not hex_colour or not re.fullmatch(r"#[0-9a-fA-F]{6}", hex_colour):
        return hex_colour
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return f"rgb({r}, {g}, {b})"


def cached_build(game, site):
    """The worker's caches against the site: one cache, holding every file of the site but the worker."""
    want = [sorted(f for f in os.listdir(site) if f != "sw.js")]
    seen = json.loads(game.js(CACHED_FILES_JS))
    return want, seen, list(seen.values())


def page_script(game):
    return game.js("document.querySelector('script[src^=\"index.\"]').getAttribute('src')")


def reload_offline(game, server, step):
    """Stops the server and reloads: the page must come
    from the worker, reach the menu and name its build's script. Seconds to skyport()."""
    stop(server)
    game.js("window.skyportTestBeforeReload = true")
    reloaded = game.open("Page.reload", 60)
    check(f"{step}: page reloads with the server stopped", reloaded is not None,
          "loaded from the worker's cache, skyport() defined within 60 s",
          f"defined after {reloaded:.2f} s" if reloaded else "undefined")
    controlled = game.js("navigator.serviceWorker.controller !== null")
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "Menu", 60)
    check(f"{step}: reload -> menu", ok and controlled, "scene Menu, the page served by the worker",
          f"{' -> '.join(seen)}, controlled: {controlled}")
    return reloaded


def rebuilt_site(site, out):
    """Another build of the page: the same game with a changed index.js, made into a site by
    web/stamp-site.py from what the link would have left."""
    linked, rebuilt = os.path.join(out, "rebuilt-linked"), os.path.join(out, "rebuilt-site")
    for folder in (linked, rebuilt):
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(linked)
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    names = json.loads(re.search(r"const hashedNames = (\{.*?\});", page).group(1))
    page = page.replace(json.dumps(names), stamp_site.NAMES_MARKER)
    with open(os.path.join(linked, "index.html"), "w") as f:
        f.write(page.replace(f'src="{names["index.js"]}"', 'src="index.js"'))
    for plain, hashed in names.items():
        shutil.copy(os.path.join(site, hashed), os.path.join(linked, plain))
    with open(os.path.join(linked, "index.js"), "a") as f:
        f.write("\n// the next build\n")
    for icon in stamp_site.ICONS:
        shutil.copy(os.path.join(site, icon), linked)
    stamp_site.stamp(linked, rebuilt)
    return rebuilt


def play_offline(game, server, site, kept):
    """The worker keeps the whole build; with the server gone, a reload starts the game from it, progress
    and all, and a tap still plays. A new build on the server is what the next visit runs."""
    ok, seen = game.until(lambda: game.js("navigator.serviceWorker.getRegistration().then("
                                          "r => (r && r.active) ? r.active.state : 'none')"),
                          lambda a: a == "activated", 30)
    check("the service worker takes charge", ok, "an activated worker", " -> ".join(seen))
    check_installable(game, site)
    want, cached, files = cached_build(game, site)
    check("it keeps the whole build in one cache", files == want, want, cached)
    first_script = page_script(game)

    reloaded = reload_offline(game, server, "offline")
    after = {key: game.sky(f"get {key}") for key in kept}
    check("progress kept offline", after == kept, kept, after)
    game.tools.pump(1.5)  # the menu's buttons slide in
    game.tap(MENU_PLAY)
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "LevelSelection", 15)
    check("offline: tap PLAY -> level selection", ok, "scene LevelSelection", " -> ".join(seen))

    # The next build on the same address: the next visit runs its page and script, not the kept ones,
    # and the page's look for a newer build on that visit brings the new worker, which keeps the new build
    # whole in place of the old one: the visit after, with no network, plays the new build.
    rebuilt = rebuilt_site(site, game.out)
    server = serve(rebuilt, server.server_port)
    try:
        game.js("window.skyportTestBeforeReload = true")
        online = game.open("Page.reload", 60)
        ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "Menu", 60)
        script = page_script(game)
        want = page_script_of(rebuilt)
        check("a new build -> its page and script", online is not None and ok and script == want,
              f"scene Menu with {want}, not {first_script}", f"{' -> '.join(seen)}, {script}")
        want_files = cached_build(game, rebuilt)[0]
        ok, seen = game.until(lambda: cached_build(game, rebuilt)[2], lambda files: files == want_files, 60)
        check("the worker swaps its cache for the new build", ok, want_files, seen[-1])
    except BaseException:
        stop(server)
        raise
    reload_offline(game, server, "offline, the new build")
    script = page_script(game)
    check("offline, the new build's script", script == want, want, script)
    return reloaded


def page_script_of(site):
    with open(os.path.join(site, "index.html")) as f:
        return re.search(r'<script async type="text/javascript" src="([^"]+)">', f.read()).group(1)


def play_without_worker(game, site):
    """Over plain http from another machine's address the browser offers no service worker; the page
    plays as before, from the network, and says nothing of it."""
    server = serve(site)
    try:
        warned = len([line for line in game.tools.console if "no offline play" in line])
        url = f"http://{chromium.INSECURE_HOST}:{server.server_port}/index.html"
        loaded = game.open("Page.navigate", 60, url=url)
        ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "Menu", 60)
        worker = game.js("[window.isSecureContext, 'serviceWorker' in navigator]")
        warned = len([line for line in game.tools.console if "no offline play" in line]) - warned
        check("no service worker over plain http: the menu",
              loaded is not None and ok and worker == [False, False] and warned == 0, "scene Menu on an insecure page without navigator.serviceWorker, no warning",
              f"{' -> '.join(seen)}, [secure, serviceWorker] {worker}, {warned} warnings")
    finally:
        stop(server)


def run(game, site, server):
    site_url = f"http://127.0.0.1:{server.server_port}/index.html"
    figures = {}

    game.call("Emulation.setDeviceMetricsOverride", **LANDSCAPE)
    game.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    game.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_DRAW_JS)
    figures["skyport_s"] = game.open("Page.navigate", 90, url=site_url)
    check("page loads", figures["skyport_s"] is not None, "loaded and skyport() defined within 90 s",
          f"defined after {figures['skyport_s']:.2f} s" if figures["skyport_s"] else "not defined")
    fallback = [line for line in game.tools.console if "ArrayBuffer instantiation" in line or "MIME" in line]
    check("wasm compiled as it streamed in", not fallback, "no fallback from streaming compilation",
          fallback or "no fallback line in the console")

    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "Menu", 60)
    check("startup -> menu", ok, "scene Menu", " -> ".join(seen))
    figures["first_frame"] = stats_fields(game.sky("stats")).get("first_frame_ms")
    figures["first_draw"] = game.js("window.skyportFirstDrawMs")
    absent = {key: game.sky(f"get {key}") for key in ("CurrentLevel", "CurrentBus")}
    check("fresh progress", all(v == "(absent)" for v in absent.values()), "no CurrentLevel/CurrentBus yet",
          absent)

    game.tools.pump(1.5)  # the menu's buttons slide in
    path, pic = game.shoot("menu.png")

    def title_text(p):
        s = p.samples(MENU_TITLE, step=3)
        white, navy = picture.share(s, whitish), picture.share(s, dark)
        return white > 0.15 and navy > 0.3, f"title band {white:.0%} whitish, {navy:.0%} dark ({path})"

    check_picture("menu picture", pic, [("title: whitish letters on a dark box", title_text),
                                        ("PLAY button green", green_at(MENU_PLAY_BOX))])

    # Browsers keep a page silent until the player touches it; the first tap starts the sound.
    audio_js = "(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'no audio'"
    before_touch = game.js(audio_js)
    game.tap(MENU_PLAY)
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "LevelSelection", 30)
    check("tap PLAY -> level selection", ok, "scene LevelSelection", " -> ".join(seen))
    ok, seen = game.until(lambda: game.js(audio_js), lambda a: a == "running", 5)
    check("the first touch starts the sound", ok, "audio context running after the tap",
          f"before the tap {before_touch}, then " + " -> ".join(seen))
    game.tools.pump(1.0)

    game.tap(LEVEL_1)
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "BusSelection", 30)
    check("tap level 1 -> bus selection", ok, "scene BusSelection", " -> ".join(seen))
    level = game.sky("get CurrentLevel")
    check("level chosen by the tap", level == "1", "CurrentLevel 1", level)
    game.tools.pump(1.0)
    # The second bus: a value no default gives, so finding it after the reload shows it was kept.
    game.tap(BUS_NEXT)
    ok, seen = game.until(lambda: game.sky("get CurrentBus"), lambda a: a == "2", 10)
    check("tap the next arrow -> bus 2", ok, "CurrentBus 2", " -> ".join(seen))
    game.tools.pump(1.5)
    path, pic = game.shoot("bus-selection.png")

    def red_bus(p):
        part = picture.share(p.samples(BUS_ON_SHOW, step=2), reddish)
        return part > 0.2, f"{part:.0%} red in {BUS_ON_SHOW}"

    check_picture("bus selection picture", pic,
                  [("PLAY button green at the bottom right", green_at(BUS_PLAY_BOX)),
                   ("nothing green where the menu's PLAY was", green_at(MENU_PLAY_BOX, expect=False)),
                   ("the red second bus in view", red_bus)])

    game.tap(BUS_PLAY)
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "MainGameScene", 90)
    check("tap PLAY -> gameplay", ok, "scene MainGameScene through Loading", " -> ".join(seen))
    bus = "Bus" + game.sky("get CurrentBus")
    ok, seen = game.until(lambda: game.sky("active HelpOKBtn"), lambda a: a == "yes", 20)
    check("how-to-play box shows", ok, "HelpOKBtn active", seen[-1])
    game.tools.pump(1.0)
    game.tap(HELP_OK)
    ok, seen = game.until(lambda: game.sky("active HelpOKBtn"), lambda a: a == "no", 10)
    check("tap OK dismisses it", ok, "HelpOKBtn inactive", " -> ".join(seen))

    # Drive: one finger holds GAS, a second comes down on the steering controls and stays.
    start_pos = game.numbers(f"pos {bus}")
    wheel = game.sky("active SteeringWheel") == "yes"
    game.sky("stats")
    driving_started = time.monotonic()
    game.touch("touchStart", {1: GAS})
    game.tools.pump(3.0)  # a few seconds of frames for the frame rate, however fast the bus gets going

    def going():
        return game.numbers(f"speed {bus}")[0], math.dist(start_pos, game.numbers(f"pos {bus}"))

    # A slower machine draws fewer frames a second: the bus gets longer to get going, not a lower bar.
    _, seen = game.until(going, lambda a: a[0] > 5 and a[1] > 2, 12, every=0.3)
    speed, moved = seen[-1]
    driving_s = time.monotonic() - driving_started
    stats = game.sky("stats")
    check("GAS held moves the bus", speed > 5 and moved > 2, "speed > 5 km/h and over 2 m travelled",
          f"{bus} at {speed:.1f} km/h, {moved:.1f} m in {driving_s:.1f} s")
    path, pic = game.shoot("driving.png")
    start_yaw = game.numbers(f"rot {bus}")[0]
    if wheel:
        # The wheel turns as a finger drags around it: grabbed at 12 o'clock, pulled round to 3.
        game.touch("touchStart", {1: GAS, 2: wheel_point(-90)})
        for degrees in range(-75, 1, 15):
            game.tools.pump(0.05)
            game.touch("touchMove", {1: GAS, 2: wheel_point(degrees)})
    else:
        game.touch("touchStart", {1: GAS, 2: RIGHT_ARROW})

    def turned_by():
        return (game.numbers(f"rot {bus}")[0] - start_yaw + 180) % 360 - 180

    _, seen = game.until(turned_by, lambda a: a < -5, 6, every=0.2)
    turned = seen[-1]
    game.shoot("steering.png")
    game.touch("touchEnd", {})
    # The console's yaw grows to the left (counter-clockwise seen from above): a right turn makes it fall.
    check("second finger steers right", turned < -1, "yaw fell over 1 degree (a right turn) with the " +
          ("wheel turned a quarter right" if wheel else "right arrow held") + " and GAS still held",
          f"turned {turned:+.1f} degrees")
    figures["driving"] = stats_fields(stats)

    def sky_and_road(p):
        sky = picture.share(p.samples(SKY_BOX, step=3), bluish)
        road = picture.share(p.samples(ROAD_BOX, step=3), asphalt)
        return sky > 0.7 and road > 0.6, f"sky box {sky:.0%} blue, road box {road:.0%} grey ({path})"

    check_picture("driving picture", pic, [("blue sky above, grey road below", sky_and_road)])

    # A hidden tab: another tab brought to the front hides this one as a phone's browser does. A hidden tab
    # gets no animation frames, so the game may only act on it once it is in front again: what the player
    # then finds is the pause page, the game stopped.
    other, _ = game.browser.open_page()
    game.tools.call("Target.activateTarget", targetId=other)
    hidden_by = "another tab in front"
    if game.js("document.visibilityState") != "hidden":
        hidden_by = "visibilityState overridden"
        game.js("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                "document.dispatchEvent(new Event('visibilitychange')); 0")
    game.tools.pump(2.0)
    while_hidden = (game.js("document.visibilityState"), game.sky("timescale"), game.sky("active PausePage"))
    game.tools.call("Target.closeTarget", targetId=other)
    game.tools.call("Target.activateTarget", targetId=game.target)
    game.js("delete document.hidden; delete document.visibilityState; 0")
    ok, seen = game.until(lambda: (game.js("document.visibilityState"), game.sky("timescale"),
                                   game.sky("active PausePage")),
                          lambda a: a[0] == "visible" and (float(a[1]) == 0 or a[2] == "yes"), 5)
    check("hidden tab pauses the game", ok, "back in front: timescale 0 or PausePage active",
          f"{hidden_by}; [visibility, timescale, PausePage] while hidden {while_hidden}, then {seen}")
    game.tools.pump(1.0)
    paused = (game.sky("timescale"), game.sky("active PausePage"))
    check("and stays paused", float(paused[0]) == 0 or paused[1] == "yes", "still paused a second later",
          f"[timescale, PausePage] {paused}")

    # Back to driving, then turning the phone upright stops the level under the notice.
    game.tap(RESUME)
    ok, seen = game.until(lambda: game.sky("timescale"), lambda a: float(a) == 1, 5)
    check("tap the resume button", ok, "timescale 1", " -> ".join(seen))

    # Turning the phone: portrait shows the notice, landscape hides it and the canvas follows the viewport.
    turn_js = ("(() => { const t = document.getElementById('turn'); if (!t) return 'no #turn';"
               " const s = getComputedStyle(t); return s.display !== 'none' && s.visibility !== 'hidden'"
               " && t.getClientRects().length > 0 ? 'shown' : 'hidden'; })()")
    canvas_js = ("(() => { const c = document.querySelector('canvas');"
                 " return JSON.stringify([c.width, c.height, innerWidth, innerHeight, devicePixelRatio]); })()")

    # Two device pixels to a CSS pixel, also on a phone of a higher ratio: the page draws no finer than 2.
    def canvas_follows(answer, width, height):
        w, h, iw, ih, dpr = json.loads(answer)
        return (w, h, iw, ih, dpr) == (width * 2, height * 2, width, height, 2)

    for name, metrics, (width, height), notice in (("portrait", PORTRAIT, (360, 640), "shown"),
                                                   ("landscape", LANDSCAPE, (640, 360), "hidden"),
                                                   ("a phone of ratio 3", dict(LANDSCAPE, deviceScaleFactor=3),
                                                    (640, 360), "hidden")):
        game.call("Emulation.setDeviceMetricsOverride", **metrics)
        ok, seen = game.until(lambda: game.js(turn_js), lambda a: a == notice, 5)
        check(f"{name}: the turn notice {notice}", ok, f"#turn {notice}", " -> ".join(seen))
        ok, seen = game.until(lambda: game.js(canvas_js), lambda a: canvas_follows(a, width, height), 5)
        check(f"{name}: the canvas follows", ok,
              f"canvas {width * 2}x{height * 2} = {width}x{height} CSS px x 2",
              "[width, height, innerWidth, innerHeight, dpr] " + " -> ".join(seen))
        if name == "portrait":
            ok, seen = game.until(lambda: (game.sky("timescale"), game.sky("active PausePage")),
                                  lambda a: float(a[0]) == 0 and a[1] == "yes", 5)
            check("portrait pauses the level", ok, "timescale 0 and PausePage active",
                  "[timescale, PausePage] " + " -> ".join(map(str, seen)))

    game.call("Emulation.setDeviceMetricsOverride", **LANDSCAPE)

    # Progress: what the taps wrote is in localStorage, and a reloaded game reads it back.
    kept = {key: game.sky(f"get {key}") for key in ("CurrentLevel", "CurrentBus")}
    stored = json.loads(game.js("JSON.stringify(Object.fromEntries(Object.keys(localStorage).filter("
                                "k => /(CurrentLevel|CurrentBus)$/.test(k)).map(k => [k, localStorage[k]])))"))
    in_storage = all(any(k.endswith(key) and v.endswith(value) for k, v in stored.items())
                     for key, value in kept.items())
    check("progress in localStorage", in_storage, f"entries for {kept}", stored)
    game.js("window.skyportTestBeforeReload = true")  # gone once the new document is in
    reloaded = game.open("Page.reload", 90, ignoreCache=True)
    check("page reloads", reloaded is not None, "loaded and skyport() defined again within 90 s",
          f"defined after {reloaded:.2f} s" if reloaded else "undefined")
    ok, seen = game.until(lambda: game.sky("scene"), lambda a: a == "Menu", 60)
    check("reload -> menu", ok, "scene Menu", " -> ".join(seen))
    after = {key: game.sky(f"get {key}") for key in kept}
    check("progress kept across the reload", after == kept, kept, after)
    figures["offline_s"] = play_offline(game, server, site, kept)

    play_without_worker(game, site)

    # The game's log lines are plain output in the page's console, and every file the page asks for is there.
    lvl = [line for line in game.tools.console if "lvl=" in line]
    check("log lines as plain output", lvl and all(line.startswith("console.log:") for line in lvl),
          "the level's lvl= line as console.log only", lvl or "no lvl= line")
    missing = [line for line in game.tools.console if "404" in line or "favicon" in line]
    check("no file missing", not missing, "no 404 and no favicon request", missing or "none")

    # The frame rate where it matters most: a wide phone (800x360 CSS px at a ratio of 2) driving the first
    # and the last level, the autopilot at the wheel. Measured, not asserted: the figure depends on the machine.
    game.call("Emulation.setDeviceMetricsOverride", **WIDE_PHONE)
    for level in (1, 20):
        figures[f"level {level}"] = drive_level(game, level)

    thrown = [line for line in game.tools.console if line.startswith("exception:")]
    check("no uncaught page exceptions", not thrown, "no Runtime.exceptionThrown", thrown or "none")

    first, drawn = figures.get("first_frame"), figures.get("first_draw")
    if first is None or drawn is None:
        raise Failed("figures", "first_frame_ms in stats and a first WebGL draw noted", (first, drawn))
    print(f"figure: navigation to first drawn frame {drawn:.0f} ms (page clock at the first WebGL draw); "
          f"game start to first frame {first:.0f} ms (the game's first_frame_ms)")
    print(f"figure: navigation to skyport() defined {figures['skyport_s'] * 1000:.0f} ms (measured from python); "
          f"{figures['offline_s'] * 1000:.0f} ms on a reload from the service worker's cache, the server stopped")
    d = figures["driving"]
    if "p50_frame_ms" in d and d["p50_frame_ms"] > 0:
        print(f"figure: driving frame rate {1000 / d['p50_frame_ms']:.1f} fps from the median frame "
              f"({d['p50_frame_ms']:.1f} ms, mean rate {d.get('fps', float('nan')):.1f} fps, "
              f"{d.get('frames', 0):.0f} frames, p99 {d.get('p99_frame_ms', float('nan')):.1f} ms)")
        print(f"figure: the game's memory while driving {d.get('peak_mb', float('nan')):.0f} MB (its wasm heap), "
              f"{d.get('draw_calls', float('nan')):.0f} draw calls a frame, {d.get('cpu_ms', float('nan')):.1f} ms "
              f"of the game's own work a frame")
    else:
        raise Failed("figures", "p50_frame_ms in the driving stats", d)
    for level in (1, 20):
        d = figures[f"level {level}"]
        print(f"figure: driving level {level} at {WIDE_PHONE['width'] * 2}x{WIDE_PHONE['height'] * 2} "
              f"{1000 / d['p50_frame_ms']:.1f} fps from the median frame over {DRIVE_SECONDS:.0f} s "
              f"(aim {FPS_AIM} fps; {d['p50_frame_ms']:.1f} ms, p99 {d.get('p99_frame_ms', float('nan')):.1f} ms, "
              f"{d.get('draw_calls', float('nan')):.0f} draw calls, {d.get('cpu_ms', float('nan')):.1f} ms "
              f"of the game's own work a frame)")


def drive_level(game, level):
    """Loads the level, lets the autopilot drive it and returns the stats of DRIVE_SECONDS of its frames."""
    game.sky(f"set CurrentLevel {level}")
    game.sky("load MainGameScene")
    ok, seen = game.until(lambda: (game.sky("scene"), game.sky("get CurrentLevel")),
                          lambda a: a == ("MainGameScene", str(level)), 60)
    check(f"level {level} loads for the frame rate", ok, f"MainGameScene with CurrentLevel {level}", seen)
    game.tools.pump(1.0)
    if game.sky("active HelpOKBtn") == "yes":
        game.sky("press HelpOKBtn")
    check(f"level {level} under the autopilot", game.sky("autopilot on") == "ok", "autopilot on: ok", "")
    game.tools.pump(1.0)  # under way
    game.sky("stats")
    game.tools.pump(DRIVE_SECONDS)
    d = stats_fields(game.sky("stats"))
    if d.get("p50_frame_ms", 0) <= 0:
        raise Failed(f"level {level} frame rate", "p50_frame_ms in the stats", d)
    return d


def save_failure(game, out):
    if game is None:
        return
    signal.alarm(30)  # saving must not hang either
    try:
        data = base64.b64decode(game.call("Page.captureScreenshot", 15.0, format="png")["data"])
    except Exception:  # the page may be what failed; the last picture taken will do
        data = game.last_shot
    if data:
        with open(os.path.join(out, "failure.png"), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "console.txt"), "w") as f:
        f.write("\n".join(game.tools.console) + "\n")
    print(f"saved {os.path.join(out, 'failure.png')} and {os.path.join(out, 'console.txt')}")


def main(argv):
    site = os.path.abspath(argv[0] if argv else os.path.join(ROOT, "build-web", "site"))
    out = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, "build-web", "browser-test"))
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"FAIL  setup: expected {site}/index.html (make web-build); saw none")
        return 1
    os.makedirs(out, exist_ok=True)
    for stale in ("failure.png", "console.txt"):  # a passing run leaves no earlier failure's files
        if os.path.exists(os.path.join(out, stale)):
            os.remove(os.path.join(out, stale))

    def too_long(*_):
        raise TimeoutError(f"the whole test ran over {WHOLE_TEST_SECONDS} s")

    def stopped(number, _):
        raise SystemExit(f"stopped by signal {number}")  # through the finally below: the browser goes too

    signal.signal(signal.SIGALRM, too_long)
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGHUP, stopped)
    signal.alarm(WHOLE_TEST_SECONDS)
    server = serve(site)
    browser = game = None
    passed = False
    try:
        browser = chromium.Chromium()
        game = Game(browser, out)
        run(game, site, server)
        passed = True
    except Failed as e:
        print(f"FAIL  {e.step}: expected {e.expected}; saw {e.seen}")
    except (devtools.DevToolsError, TimeoutError, OSError, ValueError, KeyError, IndexError) as e:
        after = f" (after '{PASSED[-1]}')" if PASSED else ""
        print(f"FAIL  {type(e).__name__}{after}: {e}")
        if browser:
            print("\n".join("      chromium: " + line for line in browser.log_tail(10) if "dbus" not in line))
    finally:
        # Whatever ended the run (a failure, Ctrl-C, the alarm), the browser and its processes go with it.
        try:
            if not passed:
                save_failure(game, out)
        finally:
            signal.alarm(0)
            if browser:
                browser.close()
            server.shutdown()
    print(f"browser-test: {len(PASSED)} passed, {0 if passed else 1} failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
