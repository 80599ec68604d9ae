"""Cuts the filled icons out of the variable symbols font: the static instance at FILL 1 with the
weight, grade and optical size of the outlined font the program uses, under a family name of its
own so that both fonts can be loaded side by side.
    filled_symbols.py VARIABLE_FONT OUTPUT_TTF"""

import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

FAMILY = "Material Symbols Outlined Filled"


def main(source, target):
    font = instancer.instantiateVariableFont(
        TTFont(source), {"FILL": 1, "GRAD": 0, "opsz": 24, "wght": 400}, updateFontNames=False)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (2, 17):
            names.setName("Regular", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 4:
            names.setName(FAMILY, 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(FAMILY.replace(" ", "") + "-Regular", 6, record.platformID, record.platEncID,
                          record.langID)
    font.flavor = None
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
