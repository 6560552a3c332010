#!/usr/bin/env python3
"""Writes the game's screens: the level's canvas (templates/game/level_ui.json:
the top bar with the pause button, level label and coin counter, what shows
while the level waits, the win panel with its coin tally, the loss panel and
the pause panel), the shop panel (templates/game/shop_panel.json) and the home
screen (scenes/home.json).

The canvas is 1080 x 1920 units. Run python3 tools/levels/build_ui.py after a
change; the files it writes are ordinary scene data.
"""
import os, sys

sys.path.insert(0, os.path.dirname(__file__))
from scene_files import write, ref, T  # noqa: E402
from scene_parts import renderer, visual  # noqa: E402

SHOP_SWATCHES = 6

DARK = [0.05, 0.07, 0.15, 0.55]
GOLD = [1, 0.78, 0.1, 1]
GOLD_TEXT = [1, 0.86, 0.25, 1]
WHITE = [1, 1, 1, 1]
CARD = [0.11, 0.16, 0.34, 1]
RIBBON = [0.18, 0.26, 0.52, 1]


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
        "anchoredPosition": [round(v, 2) for v in pos], "sizeDelta": [round(v, 2) for v in size]}}


def image(color, raycast=False, cid=None):
    c = {"type": "Image", "fields": {"color": color, "raycastTarget": raycast}}
    if cid: c["id"] = cid
    return c


def text(value, size, color=WHITE, bold=True, align="MiddleCenter", cid=None):
    c = {"type": "RichTextLabel", "fields": {
        "text": value, "fontSize": size, "fontStyle": "Bold" if bold else "Normal", "alignment": align,
        "color": color, "raycastTarget": False, "wrap": False}}
    if cid: c["id"] = cid
    return c


def node(oid, name, components, children=None, active=True):
    o = {"id": oid, "name": name, "components": components}
    if children: o["children"] = children
    if not active: o["active"] = False
    return o


def fill(oid, name, components, children=None, inset=(0, 0), pos=(0, 0)):
    """An element that covers its parent (less an inset)."""
    return node(oid, name, [rect((0, 0), (1, 1), pos=pos, size=(-inset[0], -inset[1]))] + components, children)


def caps(oid, w, h, r, color, raycast):
    """The rounded ends of a box: two strips above and two below its body."""
    out = []
    for side, anchor, pivot, sign in (("Top", (0.5, 1), (0.5, 0), 1), ("Bottom", (0.5, 0), (0.5, 1), -1)):
        out.append(node(oid + side + "1", side, [rect(anchor, pivot=pivot, size=(w - 0.6 * r, 0.7 * r)),
                                                 image(color, raycast)]))
        out.append(node(oid + side + "2", side + "Edge", [rect(anchor, pivot=pivot, pos=(0, sign * 0.7 * r),
                                                                 size=(w - 2 * r, 0.3 * r)), image(color, raycast)]))
    return out


def rounded(oid, name, rt, color, r, raycast=False, components=(), children=(), active=True):
    """A box with rounded ends: rt is its RectTransform (the body), r the radius of its ends."""
    w, h = rt["fields"]["sizeDelta"]
    return node(oid, name, [rt, image(color, raycast)] + list(components),
                caps(oid, w, h, r, color, raycast) + list(children), active)


def button(oid, name, pos, size, color, shadow, label, clicks, r=None, font=84, anchor=(0.5, 0.5)):
    """A pressable rounded button with a darker shadow under it; clicks: the onClick list."""
    r = r or 26
    w, h = size
    out = []
    if shadow:
        out.append(rounded(oid + "Shadow", name + "Shadow", rect(anchor, pos=(pos[0], pos[1] - 16), size=size),
                           shadow, r))
    out.append(rounded(oid, name, rect(anchor, pos=pos, size=size), color, r, raycast=True,
                       components=[{"type": "Button", "id": oid + "Click",
                                    "fields": {"pressedColor": [0.8, 0.8, 0.8, 1], "onClick": clicks}}],
                       children=[node(oid + "Shine", "Shine", [rect((0, 0.5), (1, 1), (0.5, 1), (0, -10),
                                                                      (-w * 0.11, -14)), image([1, 1, 1, 0.22])]),
                                 fill(oid + "Label", "Label", [text("<b>%s</b>" % label, font)], pos=(0, 4))]))
    return out


def call(target, method, argument=None):
    c = {"target": ref(target), "method": method}
    if argument is not None: c["argument"] = argument
    return c


def coin_icon(oid, pos, anchor=(0, 0.5), scale=1.0):
    w, h = 70 * scale, 34 * scale
    return rounded(oid, "CoinIcon", rect(anchor, pos=pos, size=(w, h)), GOLD, 36 * scale,
                   children=[node(oid + "Shine", "Shine", [rect(pos=(-6 * scale, 6 * scale), size=(30 * scale, 30 * scale)),
                                                            image([1, 0.95, 0.55, 1])])])


def wallet_pill(oid, pos, size=(300, 70), anchor=(0.5, 0.5)):
    """The wallet's total beside a coin."""
    w, h = size
    return rounded(oid, "Wallet", rect(anchor, pos=pos, size=size), DARK, 30, children=[
        coin_icon(oid + "Coin", (50, 0)),
        node(oid + "Label", "Total", [rect((0, 0.5), (1, 0.5), (0, 0.5), (90, 0), (-100, 100)),
                                      text("0", 64, GOLD_TEXT, align="MiddleLeft", cid=oid + "Text"),
                                      {"type": "WalletLabel", "fields": {"label": ref(oid + "Text")}}])])


def card(oid, pos, size, title, title_color, color=CARD, ribbon=RIBBON):
    w, h = size
    return rounded(oid, "Card", rect(pos=pos, size=size), color, 40, raycast=True, children=[
        node(oid + "Ribbon", "Ribbon", [rect((0, 1), (1, 1), (0.5, 1), size=(0, 190)), image(ribbon)]),
        node(oid + "Title", "Title", [rect((0, 1), (1, 1), (0.5, 1), size=(-60, 190)),
                                      text("<b>%s</b>" % title, 80, title_color)])])


def line(oid, name, y, value, size, color, bold=False, height=120, cid=None):
    """A line of text across a card, y below the card's top."""
    return node(oid, name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-80, height)),
                            text(value, size, color, bold, cid=cid)])


def dim(oid, name, color, children, active=False, components=()):
    return node(oid, name, [rect((0, 0), (1, 1), size=(0, 0)), image(color, raycast=True)] + list(components),
                children, active)


# ---------------------------------------------------------------- the level

def top_bar():
    pill = rounded("levelPill", "LevelPill", rect(size=(440, 92)), DARK, 34, children=[
        node("levelnum1", "levelnum1", [rect((0, 0), (1, 1), pos=(0, 2), size=(0, 0)),
                                       text("Level 1", 92, cid="levelLabel")])])
    coins = node("coinBox", "Coins", [rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(230, 110)),
                                      {"type": "CoinCounter", "id": "coinCounter", "fields": {
                                          "target": ref("coinIcon"),
                                          "flyers": [ref("flyer%d" % i) for i in range(8)]}}], [
        rounded("coinBack", "CoinBack", rect(size=(230, 58)), DARK, 26),
        coin_icon("coinIcon", (55, 0)),
        node("cointext", "cointext", [rect((0, 0.5), (1, 0.5), (0, 0.5), (95, 0), (-105, 110)),
                                      text(" 0", 72, GOLD_TEXT, align="MiddleLeft", cid="coinLabel")])])
    pause = rounded("pauseButton", "PauseButton", rect((0, 0.5), pivot=(0, 0.5), pos=(34, 0), size=(112, 78)),
                    DARK, 22, raycast=True,
                    components=[{"type": "Button", "id": "pauseClick", "fields": {
                        "pressedColor": [0.7, 0.7, 0.7, 1], "onClick": [call("pauseMenu", "Pause")]}}],
                    children=[node("pauseBarL", "Bar", [rect(pos=(-15, 0), size=(18, 62)), image(WHITE)]),
                              node("pauseBarR", "Bar", [rect(pos=(15, 0), size=(18, 62)), image(WHITE)])])
    return node("levelPanel", "Level_panel", [rect((0, 1), (1, 1), (0.5, 1), (0, -50), (0, 190))],
                [pill, coins, pause, progress_bar()])


def progress_bar():
    """The run's way to the finish under the level label: the fill grows, the scraper's marker rides on it."""
    return rounded("progressBar", "ProgressBar", rect(pos=(0, -88), size=(600, 26)), DARK, 13,
                   components=[{"type": "ProgressBar", "id": "progress", "fields": {
                       "fill": ref("progressFill"), "marker": ref("progressMarker")}}],
                   children=[
                       node("progressFill", "Fill", [rect((0, 0), (0, 1), (0, 0.5), size=(0, -8)),
                                                     image([0.45, 0.9, 0.35, 1])]),
                       node("progressFlag", "Finish", [rect((1, 0.5), pivot=(0.5, 0.5), size=(34, 34)), image(WHITE)], [
                           node("progressFlagA", "Check", [rect((0, 0.5), (0.5, 1), size=(0, 0)), image([0.1, 0.1, 0.12, 1])]),
                           node("progressFlagB", "Check", [rect((0.5, 0), (1, 0.5), size=(0, 0)), image([0.1, 0.1, 0.12, 1])])]),
                       rounded("progressMarker", "Marker", rect((0, 0.5), pivot=(0.5, 0.5), size=(40, 40)), GOLD, 14,
                               children=[node("progressMarkerShine", "Shine", [rect(pos=(0, 4), size=(22, 14)),
                                                                                image([1, 0.95, 0.6, 1])])])])


def start_screen():
    """While the level waits for its first press: the wallet and the shop."""
    return node("startScreen", "StartScreen", [rect((0, 1), (1, 1), (0.5, 1), (0, -250), (0, 150)),
                                               {"type": "StartScreen"}], [
        wallet_pill("startWallet", (-170, 0)),
        *button("shopOpen", "ShopButton", (170, 0), (270, 84), [0.62, 0.36, 0.95, 1], [0.36, 0.18, 0.6, 1],
                "SHOP", [call("shop/shopLogic", "Open")], font=64, r=22)])


def coin_flight():
    """The coins that fly from where they were collected to the counter (CoinCounter moves them)."""
    flyers = [rounded("flyer%d" % i, "FlyingCoin", rect(size=(70, 34)), GOLD, 36, active=False,
                      children=[node("flyer%dShine" % i, "Shine", [rect(pos=(-6, 6), size=(30, 30)),
                                                                   image([1, 0.95, 0.55, 1])])])
              for i in range(8)]
    return node("coinFlight", "CoinFlight", [rect((0, 0), (1, 1), size=(0, 0))], flyers)


def win_panel():
    c = card("winCard", (0, 90), (900, 980), "LEVEL COMPLETE!", [1, 0.85, 0.25, 1])
    c["children"] += [
        line("winSubtitle", "Subtitle", -215, "Great peel! On to the next one.", 54, [0.88, 0.9, 1, 0.95]),
        line("winBadge", "Badge", -300, "\u2605 \u2605 \u2605", 130, [1, 0.82, 0.2, 1], height=170, cid="winBadgeText"),
        # What the stars stand for: the run's coins and walls against the course's.
        line("winRating", "Rating", -470, "", 40, [0.88, 0.9, 1, 0.85], height=56, cid="winRatingText"),
        node("winCoins", "LevelCoins", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -535), size=(420, 130))], [
            coin_icon("winCoinIcon", (60, 0), scale=1.6),
            node("winCoinText", "Count", [rect((0, 0.5), (1, 0.5), (0, 0.5), (140, 0), (-140, 130)),
                                          text("+0", 100, GOLD_TEXT, align="MiddleLeft", cid="winCoinLabel")])]),
        node("winTotal", "Total", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -670), size=(600, 90))], [
            node("winTotalTitle", "Title", [rect((0, 0), (0.5, 1), size=(0, 0)),
                                            text("TOTAL", 56, [0.88, 0.9, 1, 0.8], align="MiddleRight")]),
            node("winTotalText", "Coins", [rect((0.5, 0), (1, 1), pos=(24, 0), size=(-24, 0)),
                                           text("0", 64, GOLD_TEXT, align="MiddleLeft", cid="winTotalLabel")])])]
    tally = {"type": "WinTally", "id": "winTally", "fields": {
        "starsLabel": ref("winBadgeText"), "ratingLabel": ref("winRatingText"), "levelCoins": ref("winCoinLabel"),
        "walletTotal": ref("winTotalLabel")}}
    return dim("win", "win", [0.02, 0.04, 0.12, 0.68],
               [c] + button("next", "NextButton", (0, -330), (640, 138), [0.22, 0.75, 0.32, 1],
                            [0.08, 0.38, 0.14, 1], "NEXT", [call("uiManager", "next")]), components=[tally])


def lost_panel():
    c = card("lostCard", (0, 40), (900, 700), "LEVEL FAILED", [1, 0.55, 0.45, 1], color=[0.3, 0.1, 0.12, 1],
             ribbon=[0.46, 0.15, 0.17, 1])
    c["children"] += [
        line("lostSubtitle", "Subtitle", -250, "Give it another go!", 50, [0.88, 0.9, 1, 0.95], cid="lostMessageText"),
        line("lostCoins", "Coins", -360, "", 56, GOLD_TEXT, bold=True, cid="lostCoinsText")]
    return dim("lost", "lost", [0.14, 0.02, 0.03, 0.68],
               [c] + button("replay", "ReplayButton", (0, -200), (640, 138), [1, 0.55, 0.18, 1],
                            [0.55, 0.24, 0.05, 1], "REPLAY", [call("uiManager", "restart")]),
               components=[{"type": "LossMessage", "id": "lossMessage", "fields": {
                   "label": ref("lostMessageText"), "coinsLabel": ref("lostCoinsText")}}])


def toggle(oid, key, title, y):
    """A row of the settings: a wide button that switches one setting, its state on the right."""
    return rounded(oid, title.capitalize() + "Toggle", rect(pos=(0, y), size=(680, 96)), RIBBON, 24,
                   raycast=True, components=[
                       {"type": "Button", "id": oid + "Click", "fields": {
                           "pressedColor": [0.8, 0.8, 0.8, 1], "onClick": [call(oid + "Switch", "Toggle")]}},
                       {"type": "SettingsToggle", "id": oid + "Switch", "fields": {
                           "key": key, "label": ref(oid + "Text"), "indicator": ref(oid + "Image")}}],
                   children=[node(oid + "Title", "Title", [rect((0, 0), (1, 1), pos=(40, 2), size=(-80, 0)),
                                                          text(title, 56, align="MiddleLeft")]),
                             node(oid + "State", "State", [rect((1, 0.5), pivot=(1, 0.5), pos=(-24, 0), size=(170, 80)),
                                                          image([0.22, 0.75, 0.32, 1], cid=oid + "Image")], [
                                 fill(oid + "StateText", "Label", [text("ON", 56, cid=oid + "Text")], pos=(0, 2))])])


def pause_panel():
    c = card("pauseCard", (0, 60), (860, 1140), "PAUSED", [1, 0.85, 0.25, 1])
    rows = [toggle("soundToggle", "sound", "SOUND", 300), toggle("musicToggle", "music", "MUSIC", 160),
            toggle("vibrationToggle", "vibration", "VIBRATION", 20)]
    return dim("pausePanel", "PausePanel", [0.02, 0.04, 0.12, 0.72], [c] + rows +
               button("resume", "ResumeButton", (0, -170), (640, 120), [0.22, 0.75, 0.32, 1], [0.08, 0.38, 0.14, 1],
                      "RESUME", [call("pauseMenu", "Resume")], font=76) +
               button("restart", "RestartButton", (-165, -340), (310, 110), [1, 0.55, 0.18, 1], [0.55, 0.24, 0.05, 1],
                      "RESTART", [call("pauseMenu", "Restart")], font=58) +
               button("home", "HomeButton", (165, -340), (310, 110), [0.3, 0.55, 1, 1], [0.12, 0.25, 0.6, 1],
                      "HOME", [call("pauseMenu", "Home")], font=58))


def level_ui():
    return {"//": "The level's canvas: the top bar (pause button, level label, coin counter; hidden when the run ends), "
                  "the wallet and the shop while the level waits for its first press, the coins flying to the counter, "
                  "the win panel with NEXT and its coin tally, the loss panel with REPLAY, the pause panel and the shop, "
                  "the UIManager and the PauseMenu wired to them. Written by tools/levels/build_ui.py. Coins reach the "
                  "coin label as {\"ref\": \"<instance id>/cointext\"}.",
            "object": {"id": "levelUI", "name": "LevelUI", "components": [
                {"type": "Canvas", "id": "canvas", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5,
                                                              "minimumHeight": 1440}},
                {"type": "UIManager", "id": "uiManager", "fields": {
                    "win": ref("win"), "lost": ref("lost"), "Level_panel": ref("levelPanel"), "levelnum1": ref("levelnum1")}},
                {"type": "PauseMenu", "id": "pauseMenu", "fields": {
                    "panel": ref("pausePanel"), "pauseButton": ref("pauseButton"), "blockers": [ref("shop")]}}],
                "children": [top_bar(), start_screen(), coin_flight(), win_panel(), lost_panel(), pause_panel(),
                             {"template": T + "shop_panel.json", "id": "shop", "active": False}]}}


# ---------------------------------------------------------------- the shop

SHELVES = ["COLOURS", "BLADES", "COILS", "TRAILS"]
LOOK_PIECES = 12  # the rectangles a shelf draws an item's look with, on each swatch's face


def shop_panel():
    """The card: title, wallet, a tab per shelf, two rows of swatches with their prices under them, and the
    message below the second row; CLOSE under the card."""
    c = card("shopCard", (0, 95), (900, 1150), "SCRAPER SHOP", [1, 0.85, 0.25, 1])
    c["children"].append(wallet_pill("shopWallet", (0, -270), anchor=(0.5, 1)))
    for i, title in enumerate(SHELVES):
        tid = "shelfTab%d" % i
        c["children"].append(rounded(tid, "Tab", rect((0.5, 1), pos=(-318 + i * 212, -385), size=(200, 80)), RIBBON, 20,
                                     raycast=True, components=[
                                         {"type": "Button", "id": tid + "Click", "fields": {
                                             "pressedColor": [0.8, 0.8, 0.8, 1],
                                             "onClick": [call("shopLogic", "ShowShelf", i)]}}],
                                     children=[fill(tid + "Label", "Label", [text("<b>%s</b>" % title, 34)], pos=(0, 2))]))
    swatches = []
    for i in range(SHOP_SWATCHES):
        col, row = i % 3, i // 3
        sid = "swatch%d" % i
        pieces = [node("%sPiece%d" % (sid, k), "Piece", [rect((0, 0), (1, 1), size=(0, 0)), image(WHITE)], active=False)
                  for k in range(LOOK_PIECES)]
        swatches.append(rounded(sid, "Swatch", rect((0.5, 1), pos=(-270 + col * 270, -565 - row * 290), size=(210, 180)),
                                WHITE, 30, raycast=True, components=[
                                    {"type": "Button", "id": sid + "Click", "fields": {
                                        "pressedColor": [0.8, 0.8, 0.8, 1],
                                        "onClick": [call("shopLogic", "Choose", i)]}}],
                                children=[node(sid + "Face", "Face", [rect(size=(170, 180)), image(WHITE)], pieces),
                                          node(sid + "Label", "Label", [
                                              rect((0, 0), (1, 0), (0.5, 1), (0, -12), (60, 60)),
                                              text("", 42, WHITE, bold=False)])]))
    c["children"] += swatches
    # Below the second row's prices (which end 1022 under the card's top), clear of them.
    c["children"].append(line("shopMessage", "Message", -1050, "", 50, [1, 0.85, 0.4, 1], height=80,
                              cid="shopMessageText"))
    return {"//": "The shop (ScraperShop): a tab per shelf of the managers (colours, blade shapes, coil patterns, trails), "
                  "one swatch per item of the open shelf showing its look, the wallet and CLOSE. Inactive until its Open "
                  "is called. Written by tools/levels/build_ui.py.",
            "object": dim("shopPanel", "Shop", [0.02, 0.04, 0.12, 0.78],
                          [c] + button("shopClose", "CloseButton", (0, -565), (520, 120), [0.3, 0.55, 1, 1],
                                       [0.12, 0.25, 0.6, 1], "CLOSE", [call("shopLogic", "Close")], font=72),
                          active=True, components=[{"type": "ScraperShop", "id": "shopLogic", "fields": {
                              "swatches": [ref("swatch%d" % i) for i in range(SHOP_SWATCHES)],
                              "message": ref("shopMessageText"),
                              "tabs": [ref("shelfTab%d" % i) for i in range(len(SHELVES))]}}])}


# ---------------------------------------------------------------- home

def home_scene():
    """The home screen: a scraper on the turf, the title, the level, the wallet, PLAY and SHOP."""
    scraper = {"id": "showScraper", "name": "Scraper", "position": [0, 0.55, 0.5], "rotation": [0, 145, 0],
               "components": [{"type": "ScraperPaint", "fields": {"renderers": [ref("showHull")],
                                                                  "blade": ref("showBladeLook")}}],
               "children": [{"id": "showHullLook", "name": "Hull", "scale": [1.2, 0.7, 1.3],
                             "components": [renderer("cube", "scraper_body", "showHull")]},
                            visual("showCab", "cube", "scraper_dark", [0, 0.55, -0.2], [0.8, 0.4, 0.7]),
                            visual("showBlade", "cube", "blade", [0, -0.25, 0.85], [1.1, 0.08, 0.3],
                                   rid="showBladeLook")] +
                           [dict(visual("showWheel%d" % i, "cylinder", "scraper_dark", [x, -0.22, z], [0.3, 0.12, 0.3]),
                                 rotation=[0, 0, 90]) for i, (x, z) in enumerate([(-0.68, 0.4), (0.68, 0.4), (-0.68, -0.4), (0.68, -0.4)])]}
    canvas = {"id": "homeUI", "name": "HomeUI", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "minimumHeight": 1440}},
        {"type": "HomeScreen", "id": "home", "fields": {"levelLabel": ref("homeLevelText")}}],
        "children": [
            # The title on a dark plate with a deep shadow, so that it stands out from the bright sky.
            rounded("homeTitle", "Title", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -120), size=(740, 200)),
                    [0.05, 0.07, 0.16, 0.72], 34, children=[
                        fill("homeTitleShadow", "Shadow", [text("<b>PEELRUN</b>", 150, [0.35, 0.12, 0.0, 1])],
                             pos=(6, -8)),
                        fill("homeTitleText", "Text", [text("<b>PEELRUN</b>", 150, [1, 0.86, 0.25, 1])])]),
            rounded("homeSubtitle", "Subtitle", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -390), size=(820, 80)),
                    [0.05, 0.07, 0.16, 0.55], 30, children=[
                        fill("homeSubtitleText", "Text", [text("Hold to peel. Let go to launch.", 46, WHITE, bold=False)])]),
            wallet_pill("homeWallet", (0, -575), anchor=(0.5, 1)),
            # The buttons and the level low on the screen, clear of the scraper at every phone shape (3:4 to 9:21)
            # and above where the advertising banner shows.
            node("homeLevel", "Level", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 570), size=(600, 100)),
                                       text("Level 1", 72, cid="homeLevelText")]),
            *button("play", "PlayButton", (0, 440), (640, 150), [0.22, 0.75, 0.32, 1], [0.08, 0.38, 0.14, 1], "PLAY",
                    [call("home", "Play")], anchor=(0.5, 0)),
            *button("homeShop", "ShopButton", (0, 230), (420, 110), [0.62, 0.36, 0.95, 1], [0.36, 0.18, 0.6, 1], "SHOP",
                    [call("shop/shopLogic", "Open")], font=64, anchor=(0.5, 0)),
            {"template": T + "shop_panel.json", "id": "shop", "active": False}]}
    ground = {"id": "ground", "name": "Ground", "position": [0, -0.5, 4], "scale": [8, 1, 30],
              "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"},
                                                                 "materials": [{"asset": "materials/game/turf.json"}]}}]}
    field = {"id": "field", "name": "Field", "position": [0, -2.3, 0], "scale": [160, 0.2, 260],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"},
                                                                "materials": [{"asset": "materials/game/field.json"}]}}]}
    trees = [{"template": T + "tree.json", "id": "tree%d" % i, "position": p}
             for i, p in enumerate([[-3.2, 0, 5], [3.4, 0, 7], [-4.5, 0, 12], [4.2, 0, 15]])]
    return {"//": "The home screen, loaded by the pause panel's HOME: PLAY goes through the boot scene to the stored level. "
                  "Not in the scene list. Written by tools/levels/build_ui.py.",
            "objects": [
                {"id": "renderSettings", "name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
                    "ambientLight": [0.42, 0.44, 0.5], "skyColor": [0.36, 0.62, 0.98], "horizonColor": [0.98, 0.86, 0.78],
                    "groundColor": [0.45, 0.5, 0.4]}}]},
                {"id": "sun", "name": "Sun", "rotation": [55, -30, 0], "components": [{"type": "Light", "fields": {"intensity": 1.05}}]},
                {"template": T + "managers.json", "id": "managers"},
                {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 3.3, -7.6], "rotation": [17, 0, 0],
                 "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 300}}]},
                ground, field, scraper] + trees + [canvas]}


def write_all():
    write(T + "level_ui.json", level_ui())
    write(T + "shop_panel.json", shop_panel())
    write("scenes/home.json", home_scene())


if __name__ == "__main__":
    write_all()
