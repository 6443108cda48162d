#!/usr/bin/env python3
"""Writes assets/templates/ui/settings_panel.json: the settings screen that the main menu and
the pause screen place. Each row is one of the player's settings, by its name in the settings
file; to add one, add its (field, title) below and rerun this script."""
import json
import os

COLUMNS = [
    [("lookSensitivityTouch", "Look speed (touch)"), ("lookSensitivityMouse", "Look speed (mouse)"),
     ("invertLook", "Invert look"), ("masterVolume", "Volume"), ("musicVolume", "Music"),
     ("effectsVolume", "Effects"), ("voiceVolume", "Voices")],
    [("captions", "Captions"), ("captionSize", "Caption size"), ("quality", "Graphics"),
     ("brightness", "Brightness"), ("touchControlsSize", "Controls size"), ("touchControlsOpacity", "Controls opacity"),
     ("leftHanded", "Left-handed"), ("haptics", "Vibration")],
]

TEXT = [0.88, 0.88, 0.88, 1]
DIM = [0.62, 0.6, 0.56, 1]
BUTTON = [0.16, 0.16, 0.18, 0.95]
# Reference pixels of a 720-high screen, from the centre: two columns of 455 fit a 4:3 screen,
# eight rows between the title and Back.
COLUMN_X = [-470, 15]
ROW_TOP, ROW_HEIGHT, ROW_PITCH = -244, 56, 62
# The brightness row's calibration mark, between its name and its arrows: a plus in a dark
# shade on black, which the settings screen draws through the chosen brightness.
MARK_SIZE, MARK_BAR = 46, 6


def rect(omin, omax):
    return {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": omin,
            "offsetMax": omax}


def label(name, text, size, color, omin, omax, align="Center"):
    return {"name": name, "components": [dict({"type": "Label", "text": text, "fontSize": size,
                                               "color": color, "alignment": align},
                                              **rect(omin, omax))]}


def button(name, text, omin, omax, target, method, args=None, key=None):
    binding = {"target": target, "component": "SettingsMenu", "method": method}
    if args:
        binding["args"] = args
    press = {"type": "Button", "onClick": [binding]}
    if key:
        press["key"] = key
    return {"name": name, "components": [dict({"type": "Image", "color": BUTTON},
                                              **rect(omin, omax)),
                                         dict(press, **rect(omin, omax))],
            "children": [{"name": "Text", "components": [
                {"type": "Label", "text": text, "fontSize": 30, "color": TEXT, "alignment": "Center",
                 "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0],
                 "offsetMax": [0, 0]}]}]}


def image(name, color, omin, omax, children=()):
    node = {"name": name, "components": [dict({"type": "Image", "color": color},
                                              **rect(omin, omax))]}
    if children:
        node["children"] = list(children)
    return node


def mark(x, y):
    # A square of black just left of the row's arrows, the plus centred in it (a child's offsets
    # are from its parent's centre).
    right, top = x + 231, y + (ROW_HEIGHT - MARK_SIZE) // 2
    arm, half = MARK_SIZE // 2 - 10, MARK_BAR // 2
    return image("Mark", [0, 0, 0, 1], [right - MARK_SIZE, top], [right, top + MARK_SIZE], [
        image("Across", [0, 0, 0, 1], [-arm, -half], [arm, half]),
        image("Up", [0, 0, 0, 1], [-half, -arm], [half, -half]),  # meet the bar, never cover it
        image("Down", [0, 0, 0, 1], [-half, half], [half, arm])])


def row(field, title, x, y):
    # From a row's arrow up to the template's root: Less -> Row -> Panel -> root.
    root = "../../.."
    children = [
        label("Name", title, 26, TEXT, [x, y], [x + 235, y + ROW_HEIGHT], "Left"),
        button("Less", "<", [x + 239, y], [x + 295, y + ROW_HEIGHT], root, "Decrease", [field]),
        label("Value", "", 26, DIM, [x + 299, y], [x + 395, y + ROW_HEIGHT]),
        button("More", ">", [x + 399, y], [x + 455, y + ROW_HEIGHT], root, "Increase", [field])]
    if field == "brightness":
        children.append(mark(x, y))
    return {"name": "Row " + field, "children": children}


def panel():
    rows = []
    for column, x in zip(COLUMNS, COLUMN_X):
        for i, (field, title) in enumerate(column):
            rows.append(row(field, title, x, ROW_TOP + i * ROW_PITCH))
    # Held upright, a phone shows the rows in one column, grown to a finger's size.
    column = ["./Title"] + ["./Row " + field for column in COLUMNS for field, _ in column] + \
        ["./Back Button"]
    return {"name": "Panel", "active": False, "components": [
        {"type": "Image", "color": [0.02, 0.02, 0.025, 1], "anchorMin": [0, 0],
         "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
        {"type": "UprightColumn", "blocks": column}],
        "children": [label("Title", "Settings", 52, [0.85, 0.82, 0.76, 1], [-227, -330],
                           [228, -250])] + rows +
        [button("Back Button", "Back", [-150, 252], [150, 316], "../..", "Close",
                key="Escape")]}  # and a phone's back key


def template():
    fields = [field for column in COLUMNS for field, _ in column]
    return {"name": "Settings", "components": [
        {"type": "Canvas", "sortOrder": 30},
        {"type": "SettingsMenu", "panel": "./Panel",
         "rows": [{"field": f, "value": "./Panel/Row %s/Value" % f} for f in fields],
         "brightnessMark": ["./Panel/Row brightness/Mark/" + bar for bar in ("Across", "Up", "Down")]}],
        "children": [panel()]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "assets", "templates", "ui", "settings_panel.json")
    with open(out, "w") as f:
        f.write("// The settings screen; place it with {\"template\": \"templates/ui/settings_panel.json\"}.\n"
                "// Generated by tools/level/settings_panel.py; edit the rows there.\n")
        json.dump(template(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
