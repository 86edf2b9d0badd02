#!/usr/bin/env python3
"""clear_text_twin.py: the clear-text twin of a binary CGM file.

Writes the elements of a binary metafile as clear text (ISO 8632-4) that
reads back into the same element stream, so that the two encodings of one
picture can be read and drawn side by side (bench/run compares them). The
elements plotting programs write are known (the delimiters, the descriptor
and control elements with their precisions, the primitives, the
attributes); any other element is left out and counted on standard error.

Usage: clear_text_twin.py IN.cgm OUT.cgm
"""
import struct
import sys

# Parameter forms, as the binary encoding holds them:
#   I integer  X index  R real  V VDC  P point  K colour index
#   D direct colour  C colour by the selection mode  S string
#   E:a|b|... enumeration by name  W line, marker or edge width by mode
#   [ ... ]* repeated to the end
ELEMENTS = {
    (0, 1): ("BEGMF", "S"),
    (0, 2): ("ENDMF", ""),
    (0, 3): ("BEGPIC", "S"),
    (0, 4): ("BEGPICBODY", ""),
    (0, 5): ("ENDPIC", ""),
    (1, 1): ("MFVERSION", "I"),
    (1, 2): ("MFDESC", "S"),
    (1, 3): ("VDCTYPE", "E:integer|real"),
    (1, 9): ("MAXCOLRINDEX", "K"),
    (1, 10): ("COLRVALUEEXT", "D D"),
    (1, 13): ("FONTLIST", "[ S ]*"),
    (1, 15): ("CHARCODING", "E:basic7bit|basic8bit|extd7bit|extd8bit"),
    (2, 1): ("SCALEMODE", "E:abstract|metric R"),
    (2, 2): ("COLRMODE", "E:indexed|direct"),
    (2, 3): ("LINEWIDTHMODE", "E:abs|scaled|fractional|mm"),
    (2, 4): ("MARKERSIZEMODE", "E:abs|scaled|fractional|mm"),
    (2, 5): ("EDGEWIDTHMODE", "E:abs|scaled|fractional|mm"),
    (2, 6): ("VDCEXT", "P P"),
    (2, 7): ("BACKCOLR", "D"),
    (3, 3): ("AUXCOLR", "C"),
    (3, 4): ("TRANSPARENCY", "E:off|on"),
    (3, 5): ("CLIPRECT", "P P"),
    (3, 6): ("CLIP", "E:off|on"),
    (4, 1): ("LINE", "[ P ]*"),
    (4, 2): ("DISJTLINE", "[ P ]*"),
    (4, 3): ("MARKER", "[ P ]*"),
    (4, 4): ("TEXT", "P E:notfinal|final S"),
    (4, 5): ("RESTRTEXT", "V V P E:notfinal|final S"),
    (4, 6): ("APNDTEXT", "E:notfinal|final S"),
    (4, 7): ("POLYGON", "[ P ]*"),
    (4, 11): ("RECT", "P P"),
    (4, 12): ("CIRCLE", "P V"),
    (4, 13): ("ARC3PT", "P P P"),
    (4, 14): ("ARC3PTCLOSE", "P P P E:pie|chord"),
    (4, 15): ("ARCCTR", "P V V V V V"),
    (4, 16): ("ARCCTRCLOSE", "P V V V V V E:pie|chord"),
    (4, 17): ("ELLIPSE", "P P P"),
    (4, 18): ("ELLIPARC", "P P P V V V V"),
    (4, 19): ("ELLIPARCCLOSE", "P P P V V V V E:pie|chord"),
    (5, 1): ("LINEINDEX", "X"),
    (5, 2): ("LINETYPE", "X"),
    (5, 3): ("LINEWIDTH", "Wl"),
    (5, 4): ("LINECOLR", "C"),
    (5, 5): ("MARKERINDEX", "X"),
    (5, 6): ("MARKERTYPE", "X"),
    (5, 7): ("MARKERSIZE", "Wm"),
    (5, 8): ("MARKERCOLR", "C"),
    (5, 10): ("TEXTFONTINDEX", "X"),
    (5, 11): ("TEXTPREC", "E:string|char|stroke"),
    (5, 12): ("CHAREXPAN", "R"),
    (5, 13): ("CHARSPACE", "R"),
    (5, 14): ("TEXTCOLR", "C"),
    (5, 15): ("CHARHEIGHT", "V"),
    (5, 16): ("CHARORI", "V V V V"),
    (5, 17): ("TEXTPATH", "E:right|left|up|down"),
    (5, 18): ("TEXTALIGN",
              "E:normhoriz|left|ctr|right|conthoriz E:normvert|top|cap|half|base|bottom|contvert R R"),
    (5, 19): ("CHARSETINDEX", "X"),
    (5, 20): ("ALTCHARSETINDEX", "X"),
    (5, 22): ("INTSTYLE", "E:hollow|solid|pat|hatch|empty|geopat|interp"),
    (5, 23): ("FILLCOLR", "C"),
    (5, 24): ("HATCHINDEX", "X"),
    (5, 25): ("PATINDEX", "X"),
    (5, 27): ("EDGETYPE", "X"),
    (5, 28): ("EDGEWIDTH", "We"),
    (5, 29): ("EDGECOLR", "C"),
    (5, 30): ("EDGEVIS", "E:off|on"),
    (5, 34): ("COLRTABLE", "K [ D ]*"),
    (5, 37): ("LINECAP", "X X"),
    (5, 38): ("LINEJOIN", "X"),
}


class State:
    def __init__(self):
        self.integer_bytes = 2
        self.index_bytes = 2
        self.real = "fixed32"
        self.vdc_real = "fixed32"
        self.vdc_type = 0
        self.vdc_integer_bytes = 2
        self.colour_bytes = 1
        self.colour_index_bytes = 1
        self.direct = 0
        self.width_modes = {"l": 1, "m": 1, "e": 1}


def elements(data):
    """(class, id, parameter bytes) of each element, partitions joined."""
    at = 0
    while at + 2 <= len(data):
        head, = struct.unpack_from(">H", data, at)
        at += 2
        cls, ident, length = head >> 12, (head >> 5) & 0x7F, head & 0x1F
        if length < 31:
            params = data[at:at + length]
            at += length + (length & 1)
        else:
            params = b""
            while True:
                word, = struct.unpack_from(">H", data, at)
                at += 2
                n = word & 0x7FFF
                params += data[at:at + n]
                at += n + (n & 1)
                if not word & 0x8000:
                    break
        yield cls, ident, params


class Reader:
    def __init__(self, params, state):
        self.p = params
        self.at = 0
        self.s = state

    def more(self):
        return self.at < len(self.p)

    def signed(self, n):
        value = int.from_bytes(self.p[self.at:self.at + n], "big", signed=True)
        self.at += n
        return value

    def unsigned(self, n):
        value = int.from_bytes(self.p[self.at:self.at + n], "big")
        self.at += n
        return value

    def real(self, form):
        if form == "fixed32":
            whole = self.signed(2)
            fraction = self.unsigned(2)
            return exact_decimal(whole * 65536 + fraction, 65536)
        if form == "fixed64":
            whole = self.signed(4)
            fraction = self.unsigned(4)
            return exact_decimal(whole * 2 ** 32 + fraction, 2 ** 32)
        if form == "float32":
            value, = struct.unpack(">f", self.p[self.at:self.at + 4])
            self.at += 4
            return repr(value)
        value, = struct.unpack(">d", self.p[self.at:self.at + 8])
        self.at += 8
        return repr(value)

    def string(self):
        n = self.unsigned(1)
        if n == 255:
            n = self.unsigned(2) & 0x7FFF
        text = self.p[self.at:self.at + n].decode("latin-1")
        self.at += n
        return "'" + text.replace("'", "''") + "'"

    def vdc(self):
        if self.s.vdc_type == 1:
            return self.real(self.s.vdc_real)
        return str(self.signed(self.s.vdc_integer_bytes))

    def colour_index(self):
        return str(self.unsigned(self.s.colour_index_bytes))

    def direct_colour(self):
        return " ".join(str(self.unsigned(self.s.colour_bytes)) for _ in range(3))

    def item(self, form):
        if form == "I":
            return str(self.signed(self.s.integer_bytes))
        if form == "X":
            return str(self.signed(self.s.index_bytes))
        if form == "R":
            return self.real(self.s.real)
        if form == "V":
            return self.vdc()
        if form == "P":
            return "(%s,%s)" % (self.vdc(), self.vdc())
        if form == "K":
            return self.colour_index()
        if form == "D":
            return self.direct_colour()
        if form == "C":
            return self.direct_colour() if self.s.direct else self.colour_index()
        if form == "S":
            return self.string()
        if form.startswith("E:"):
            value = self.signed(2)
            names = form[2:].split("|")
            return names[value] if 0 <= value < len(names) else str(value)
        if form.startswith("W"):
            return self.vdc() if self.s.width_modes[form[1]] == 0 else self.real(self.s.real)
        raise ValueError(form)


def exact_decimal(numerator, denominator):
    """numerator / denominator (a power of two) written out exactly."""
    sign = "-" if numerator < 0 else ""
    numerator = abs(numerator)
    whole, rest = divmod(numerator, denominator)
    if rest == 0:
        return sign + str(whole)
    digits = ""
    while rest:
        rest *= 10
        digit, rest = divmod(rest, denominator)
        digits += str(digit)
    return "%s%d.%s" % (sign, whole, digits)


REAL_FORMS = {(1, 16, 16): "fixed32", (1, 32, 32): "fixed64", (0, 9, 23): "float32", (0, 12, 52): "float64"}
REAL_PRECISIONS = {"fixed32": "-32767.0 32767.0 4", "fixed64": "-2147483647.0 2147483647.0 9",
                   "float32": "-1E38 1E38 7", "float64": "-1E308 1E308 15"}


def precision(cls, ident, params, state):
    """The text of a precision element, and the state it sets; None if not one."""
    r = Reader(params, state)
    code = (cls, ident)
    if code in ((1, 4), (1, 6), (3, 1)):
        bits = r.signed(state.integer_bytes)
        limit = 2 ** (bits - 1)
        keyword = {(1, 4): "INTEGERPREC", (1, 6): "INDEXPREC", (3, 1): "VDCINTEGERPREC"}[code]
        text = "%s %d %d" % (keyword, -limit, limit - 1)
        if code == (1, 4):
            state.integer_bytes = bits // 8
        elif code == (1, 6):
            state.index_bytes = bits // 8
        else:
            state.vdc_integer_bytes = bits // 8
        return text
    if code in ((1, 7), (1, 8)):
        bits = r.signed(state.integer_bytes)
        text = "%s %d" % ("COLRPREC" if code == (1, 7) else "COLRINDEXPREC", 2 ** bits - 1)
        if code == (1, 7):
            state.colour_bytes = bits // 8
        else:
            state.colour_index_bytes = bits // 8
        return text
    if code in ((1, 5), (3, 2)):
        form = REAL_FORMS[(r.signed(2), r.signed(state.integer_bytes), r.signed(state.integer_bytes))]
        if code == (1, 5):
            state.real = form
        else:
            state.vdc_real = form
        return "%s %s" % ("REALPREC" if code == (1, 5) else "VDCREALPREC", REAL_PRECISIONS[form])
    return None


def twin(data, out):
    state = State()
    left_out = {}
    for cls, ident, params in elements(data):
        text = precision(cls, ident, params, state)
        if text is None:
            if (cls, ident) not in ELEMENTS:
                if (cls, ident) != (0, 0):
                    left_out[(cls, ident)] = left_out.get((cls, ident), 0) + 1
                continue
            keyword, forms = ELEMENTS[(cls, ident)]
            r = Reader(params, state)
            words = [keyword]
            items = forms.split()
            if "[" in items:
                start = items.index("[")
                fixed, repeated = items[:start], items[start + 1:-1]
            else:
                fixed, repeated = items, []
            for form in fixed:
                words.append(r.item(form))
            while repeated and r.more():
                for form in repeated:
                    words.append(r.item(form))
            text = " ".join(words)
            if (cls, ident) == (1, 3):
                state.vdc_type = 1 if words[1] == "real" else 0
            elif (cls, ident) == (2, 2):
                state.direct = 1 if words[1] == "direct" else 0
            elif (cls, ident) in ((2, 3), (2, 4), (2, 5)):
                state.width_modes["lme"[ident - 3]] = 0 if words[1] == "abs" else 1
            elif (cls, ident) == (0, 3):
                state.width_modes = {"l": 1, "m": 1, "e": 1}
        out.write(text + ";\n")
    for (cls, ident), n in sorted(left_out.items()):
        sys.stderr.write("clear_text_twin: element (%d, %d) left out %d times\n" % (cls, ident, n))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "w", encoding="latin-1") as out:
        twin(data, out)


if __name__ == "__main__":
    main()
