#!/usr/bin/env python3
"""Takes the README's screenshots (docs/screenshots/*.png) with the game itself:
each one plays a committed input script (or one made here from it) headless
in an offscreen window and writes one frame.

    python3 tools/levels/screenshots.py [BUILD_DIR]     (default: build)

Needs SDL's offscreen driver (set here) and a built peelrun.
"""
import json, os, subprocess, sys, tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
PEELRUN = os.path.join(BUILD, "peelrun")
OUT = os.path.join(ROOT, "docs", "screenshots")
REPLAYS = os.path.join(ROOT, "assets", "replays")
DT = "0.016666666666666666"
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
TMP = tempfile.mkdtemp(prefix="peelrun_shots_")


# What a player who has shopped has in use: the Saw blade, the Candy coil and the Flame trail.
SHOPPED = {"bladesowned": 0b11, "blade": 1, "coilsowned": 0b101, "coil": 2, "trailsowned": 0b101, "trail": 2}


def settings(level, coins=0, extra=None):
    path = os.path.join(TMP, "settings.json")
    with open(path, "w") as f:
        json.dump(dict({"level": level, "levelnumber": level, "coins": coins}, **(extra or {})), f)
    return path


def script(name, events):
    path = os.path.join(TMP, name + ".json")
    with open(path, "w") as f:
        json.dump({"version": 1, "events": events}, f)
    return path


def replay(name):
    with open(os.path.join(REPLAYS, name + ".json")) as f:
        return json.load(f)["events"]


def run(level, input_path, frames, png=None, coins=0, headless=False, scene=None, extra=None, size=None):
    """Plays `frames` frames (from the boot scene, or from `scene`); returns the analytics events."""
    analytics = os.path.join(TMP, "analytics.jsonl")
    if os.path.exists(analytics): os.remove(analytics)
    cmd = [PEELRUN, "--dt", DT, "--frames", str(frames), "--input", input_path,
           "--settings", settings(level, coins, extra), "--analytics", analytics]
    if size: cmd += ["--width", str(size[0]), "--height", str(size[1])]
    if headless: cmd.append("--headless")
    if scene: cmd += ["--scene", scene]
    if png: cmd += ["--screenshot", png]
    subprocess.run(cmd, env=ENV, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(analytics): return []  # a screen outside the levels reports nothing
    with open(analytics) as f:
        return [json.loads(line) for line in f if line.strip()]


def event_frame(events, status, frames):
    """The frame of the first progression event with this status (60 frames a second)."""
    for e in events:
        if e.get("event") == "progression" and e.get("status") == status:
            return int(round(e["time"] * 60))
    raise SystemExit("no %s event in %d frames" % (status, frames))


def shoot(name, level, input_path, frame, coins=0, scene=None, extra=None, size=None):
    png = os.path.join(OUT, name + ".png")
    run(level, input_path, frame, png, coins, scene=scene, extra=extra, size=size)
    print("wrote", os.path.relpath(png, ROOT), "(level %d, frame %d)" % (level, frame))


def with_camera(level, position, rotation, fov):
    """The level's scene with one more camera, drawn over the game's own."""
    with open(os.path.join(ROOT, "assets", "scenes", "level%d.json" % level)) as f:
        scene = json.load(f)
    scene["objects"].append({"name": "ShotCamera", "position": position, "rotation": rotation, "components": [
        {"type": "Camera", "fields": {"depth": 1, "fieldOfView": fov}}]})
    path = os.path.join(TMP, "level%d_camera.json" % level)
    with open(path, "w") as f:
        json.dump(scene, f)
    return path


def first_of(template, level=3):
    """The first level from `level` on with an instance of the template, and the instance's z."""
    while os.path.exists(os.path.join(ROOT, "assets", "scenes", "level%d.json" % level)):
        with open(os.path.join(ROOT, "assets", "scenes", "level%d.json" % level)) as f:
            for o in json.load(f)["objects"]:
                if o.get("template", "").endswith("/" + template):
                    return level, o["position"][2]
        level += 1
    raise SystemExit("no level holds " + template)


def first_ragdoll():
    """The first level from 3 on with a ragdoll figure in the lane, and the figure's z."""
    return first_of("ragdoll.json")


def main():
    os.makedirs(OUT, exist_ok=True)
    # The peel mid-stroke: a long hold towards level 3's first stone wall.
    shoot("peel-stroke", 3, os.path.join(REPLAYS, "level3.json"), 130)
    # A crash: level 7's losing script runs into the last wall; a few frames later.
    loss = os.path.join(REPLAYS, "level7_loss.json")
    crash = event_frame(run(7, loss, 3000, headless=True), "fail", 3000)
    shoot("crash", 7, loss, crash + 9)
    # A ragdoll figure cut apart: the first one half a second after the coil
    # meets it (the head and an arm off, capped on both sides of each cut),
    # from a camera in the lane ahead of the scraper, looking at where it flies.
    level, z = first_ragdoll()
    shoot("ragdoll", level, os.path.join(REPLAYS, "level%d.json" % level), 3 + int((z - 3.2) / 5 * 60) + 28,
          scene=with_camera(level, [0.2, 2.3, z + 0.2], [6, -41, 0], 55))
    # One level of each scenery (the look changes every ten levels), seven seconds in.
    for level, name in ((5, "meadow"), (15, "autumn"), (25, "desert"), (35, "snow")):
        shoot("scenery-" + name, level, os.path.join(REPLAYS, "level%d.json" % level), 420)
    # The win panel counting the level's coins into the wallet.
    win_events = replay("level3")
    click = next(e["frame"] for e in win_events if e["type"] == "mouseMove")
    shoot("win-panel", 3, os.path.join(REPLAYS, "level3.json"), click - 20, coins=40)
    # The loss panel.
    shoot("loss-panel", 7, loss, crash + 120)
    # The shop, opened from the start screen (SHOP beside the wallet), with coins to spend: the blades'
    # shelf open (positions count from the window's bottom left).
    shop = script("shop", [{"frame": 10, "type": "mouseMove", "position": [355, 797]},
                           {"frame": 10, "type": "mouseButton", "button": 0, "action": "press"},
                           {"frame": 20, "type": "mouseMove", "position": [217, 623]},
                           {"frame": 20, "type": "mouseButton", "button": 0, "action": "press"}])
    shoot("shop", 5, shop, 40, coins=75, extra=SHOPPED)
    # The same shop on a tall phone (9:19.5), the trails' shelf open.
    tall = script("shop-tall", [{"frame": 10, "type": "mouseMove", "position": [355, 1007]},
                                {"frame": 10, "type": "mouseButton", "button": 0, "action": "press"},
                                {"frame": 20, "type": "mouseMove", "position": [400, 740]},
                                {"frame": 20, "type": "mouseButton", "button": 0, "action": "press"}])
    shoot("shop-tall", 5, tall, 40, coins=240, extra=SHOPPED, size=(540, 1170))
    # The home screen at 9:16 and at 3:4.
    idle = script("idle", [])
    shoot("home", 5, idle, 20, coins=240, scene="scenes/home.json", extra=SHOPPED)
    shoot("home-3x4", 5, idle, 20, coins=240, scene="scenes/home.json", size=(720, 960), extra=SHOPPED)
    # Mid-run: the progress bar half full, the shop's Saw blade, Candy coil and Flame trail in play.
    shoot("progress-bar", 5, os.path.join(REPLAYS, "level5.json"), 560, extra=SHOPPED)
    # The pause panel: Escape in the middle of level 5.
    events = [e for e in replay("level5") if e.get("frame", 0) < 400]
    events.append({"frame": 400, "type": "key", "key": "Escape", "action": "press"})
    shoot("pause-panel", 5, script("pause", events), 430)


def run_shows_what_happened():
    """What a run says at the moment it happens, at phone scale (540 x 960)."""
    # Level 3's first stone wall refusing a coil held for about a second: a
    # tap to start, then a press held into the wall from a second before it.
    level, z = first_of("stone_wall.json")
    meet = 3 + int((z - 2.6) / 5 * 60)
    refuse = script("refuse", [{"frame": 3, "type": "mouseButton", "button": 0, "action": "down"},
                               {"frame": 8, "type": "mouseButton", "button": 0, "action": "up"},
                               {"frame": meet - 60, "type": "mouseButton", "button": 0, "action": "down"}])
    shoot("stone-refuses", level, refuse, meet + 10)
    # The first ragdoll figure a third of a second after the coil meets it,
    # the camera pushed in on it: head and limbs off as it flies.
    level, z = first_ragdoll()
    shoot("figure-apart", level, os.path.join(REPLAYS, "level%d.json" % level), 3 + int((z - 3.2) / 5 * 60) + 22)
    # Level 7's last wall taking the crash: the bricks where the scraper hit fly out.
    loss = os.path.join(REPLAYS, "level7_loss.json")
    crash = event_frame(run(7, loss, 3000, headless=True), "fail", 3000)
    shoot("wall-crash", 7, loss, crash + 18)


if __name__ == "__main__":
    main()
    run_shows_what_happened()
