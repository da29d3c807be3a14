#!/usr/bin/env python3
"""Builds the icon font "Material Symbols Outlined" from Debian's Material Icons
and the FontIcons singleton that names its code points.

The scenes use some symbols at code points that Material Icons does not carry;
those code points are added to the font's character map, pointing at the
glyph of the named icon or, where Material Icons has no such icon, at the
nearest one.

usage: make_icon_font.py SOURCE.ttf CODEPOINTS.scss OUT.ttf OUT_FontIcons.qml
"""
import re
import sys

from fontTools.ttLib import TTFont

FAMILY = "Material Symbols Outlined"

# Icons of the scenes at their code points, with the Material Icons icon
# whose glyph stands in where the code point is missing from the source.
SCENE_ICONS = {
    "book_ribbon": (0xF3E7, "book"),
    "category": (0xE574, "category"),
    "cell_tower": (0xEBBA, "cell_tower"),
    "chat": (0xE0C9, "chat"),
    "chat_add_on": (0xF0F3, "add_comment"),
    "check_circle": (0xF0BE, "check_circle_outline"),
    "clear": (0xE5CD, "close"),
    "close": (0xE5CD, "close"),
    "contactless": (0xEA71, "contactless"),
    "contactless_off": (0xF858, "wifi_off"),
    "delete_forever": (0xE92B, "delete_forever"),
    "delete_outline": (0xE92E, "delete_outline"),
    "directions_car": (0xEFF7, "directions_car"),
    "edit": (0xF097, "edit"),
    "error": (0xF8B6, "error_outline"),
    "folder_open": (0xE2C8, "folder_open"),
    "info": (0xE88E, "info"),
    "language": (0xE894, "language"),
    "laps": (0xF6B9, "loop"),
    "mic": (0xE31D, "mic"),
    "mic_off": (0xE02B, "mic_off"),
    "notifications": (0xE7F5, "notifications"),
    "pause": (0xE034, "pause"),
    "resume": (0xF7D0, "play_arrow"),
    "route": (0xEACD, "route"),
    "save": (0xE161, "save"),
    "settings": (0xE8B8, "settings"),
    "unfold_less": (0xE5D6, "unfold_less"),
    "unfold_more": (0xE5D7, "unfold_more"),
    "warning": (0xF083, "warning_amber"),
}

# Older camel-case names kept for older views, in their published order.
ALIASES = [
    ("filesCopy", "file_copy"), ("trash", "delete"), ("car", "directions_car"),
    ("swapHoriz", "swap_horiz"), ("electricBolt", "electric_bolt"),
    ("showChart", "show_chart"), ("ssidChart", "ssid_chart"),
    ("importExport", "import_export"), ("checkeredFlag", "sports_score"),
    ("printer", "print"), ("arrowNorth", "north"), ("arrowNorthEast", "north_east"),
    ("arrowEast", "east"), ("arrowSouthEast", "south_east"), ("arrowSouth", "south"),
    ("arrowSouthWest", "south_west"), ("arrowWest", "west"),
    ("arrowNorthWest", "north_west"), ("addCircle", "add_circle"),
    ("clearAll", "clear_all"), ("playlistAdd", "playlist_add"),
    ("chevronRight", "chevron_right"), ("chevronLeft", "chevron_left"),
    ("folderOpen", "folder_open"), ("file", "insert_drive_file"),
    ("lineChart", "show_chart"), ("scatterPot", "scatter_plot"),
    ("tableChart", "table_chart"), ("addChart", "addchart"),
    ("stackedLineChart", "stacked_line_chart"), ("gridOn", "grid_on"),
]

# Words QML does not accept as property names.
RESERVED = {
    "break", "case", "catch", "class", "const", "continue", "debugger", "default",
    "delete", "do", "else", "enum", "export", "extends", "false", "finally", "for",
    "function", "if", "import", "in", "instanceof", "new", "null", "return",
    "super", "switch", "this", "throw", "true", "try", "typeof", "var", "void",
    "while", "with", "yield", "let", "static", "implements", "interface",
    "package", "private", "protected", "public", "as", "on", "property",
    "readonly", "signal", "alias", "required", "component", "pragma", "print",
}


def property_name(icon):
    """Icon names that begin with a digit or are reserved words get a leading underscore."""
    if icon[0].isdigit() or icon in RESERVED:
        return "_" + icon
    return icon


def main():
    source, scss, out_font, out_qml = sys.argv[1:5]
    text = open(scss, encoding="utf-8").read()
    codepoints = {name: int(cp, 16) for name, cp in re.findall(r'"([^"]+)":\s*([0-9a-fA-F]+)', text)}

    font = TTFont(source)
    cmap = font.getBestCmap()
    added = {}
    for name, (cp, stand_in) in SCENE_ICONS.items():
        if cp in cmap:
            continue
        glyph = cmap.get(codepoints.get(stand_in, -1))
        if glyph is None:
            sys.exit(f"no glyph for {name}: stand-in {stand_in} missing")
        added[cp] = glyph
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(added)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = FAMILY
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "")
    font.save(out_font)

    entries = []
    for alias, icon in ALIASES:
        cp = SCENE_ICONS[icon][0] if icon in SCENE_ICONS else codepoints[icon]
        entries.append((alias, cp))
    for icon, cp in sorted(codepoints.items()):
        entries.append((property_name(icon), SCENE_ICONS.get(icon, (cp,))[0]))
    for icon, (cp, _) in SCENE_ICONS.items():
        if icon not in codepoints:
            entries.append((icon, cp))

    with open(out_qml, "w", encoding="utf-8") as out:
        out.write("// Generated by tools/qml/make_icon_font.py. Do not edit.\n")
        out.write("pragma Singleton\nimport QtQml\n\nQtObject {\n")
        for name, cp in entries:
            out.write(f'    readonly property string {name}: "\\u{{{cp:x}}}"\n' if cp > 0xFFFF
                      else f'    readonly property string {name}: "\\u{cp:04x}"\n')
        out.write("}\n")


if __name__ == "__main__":
    main()
