#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz target into corpus/.

The files named found_* beside them are small inputs that fuzz runs found
and that reach code the hand-made ones do not; this script leaves them.

The byte form is the one of tests/reliability/action_sequence.h: a kind
byte, then the operands in little-endian order. Commands are written as raw
ids, so the seeds do not depend on the order of the command table.
"""
import os
import struct

RAW, PRESS, MOVE, RELEASE, PAINT, DRAG, KEY_AFTER = 1, 2, 3, 4, 5, 6, 7
MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL = 1, 2, 4, 8

INITIALIZE, THROW_NEW = 32771, 32784
N39, N312, N2500, N5000, N10000 = 32837, 32799, 32777, 32776, 32783
R025, R100, R200 = 32792, 32779, 32791
LOOPS3, PREP2D, PREP3D, LOOP_ON, LOOP_OFF = 32843, 32847, 32846, 32844, 32845
INITIAL_OFF, CLUSTERWISE_OFF = 32839, 32788
XY, XZ, XZZ, ZDEC, ZINC, EFFECT3D, HALF_ON = 32797, 32793, 32794, 32817, 32814, 32816, 32821
RANDOM_ON, PAUSE_SHOWS, BIGGEST_ON, ALL_OFF = 32786, 32811, 32848, 32809
RED_ON, DRAWN_00625, DRAWN_200, PEN_OFF, PAUSE_SPHERE = 32835, 32804, 32801, 32805, 32815
STATUS, ELLIPSE, RECT, ROUNDRECT, BACK = 32832, 32772, 32773, 32774, 32836
INFO, EXIT, EMAIL = 104, 105, 32812


def cmd(*ids):
    return b"".join(struct.pack("<BH", RAW, i) for i in ids)


def press(x, y, keys=MK_LBUTTON):
    return struct.pack("<BHHB", PRESS, x, y, keys)


def move(x, y, keys=MK_LBUTTON):
    return struct.pack("<BHHB", MOVE, x, y, keys)


def release():
    return bytes([RELEASE])


def paint():
    return bytes([PAINT])


def drag(x, y, x2, y2, moves=1):
    return struct.pack("<BHHHHB", DRAG, x, y, x2, y2, moves - 1)


def key_after(passes):
    return struct.pack("<BB", KEY_AFTER, passes - 1)


SEEDS = {
    "initialize_and_pull": cmd(INITIALIZE) + drag(10, 20, 200, 150, 3),
    "every_view_three_loops": cmd(INITIALIZE, N312, XY, XZ, XZZ, RANDOM_ON, ZDEC, ZINC, EFFECT3D, HALF_ON,
                                  LOOPS3, RED_ON) + drag(300, 200, 100, 50, 2) + drag(0, 0, 64, 48),
    "throw_loop_two_passes": cmd(INITIALIZE, N39, PREP3D, LOOP_ON) + key_after(2) + drag(5, 5, 120, 90)
                             + cmd(PREP2D, LOOP_ON) + key_after(3) + drag(0, 0, 80, 60),
    "red_spanning_twice": cmd(INITIALIZE, N312, R200, RED_ON) + drag(0, 0, 100, 100)
                          + drag(0, 0, 100, 100) + cmd(RED_ON, R025) + drag(20, 20, 60, 90),
    "shapes_and_click": cmd(INITIALIZE, N39, ELLIPSE, RECT, ROUNDRECT) + drag(50, 40, 250, 140)
                        + cmd(ELLIPSE) + press(30, 30) + release() + press(40, 40) + move(90, 80)
                        + release() + paint(),
    "before_initialize": cmd(N5000, R100) + drag(0, 0, 128, 96) + cmd(THROW_NEW) + drag(0, 0, 128, 96)
                         + cmd(N10000) + drag(10, 10, 20, 20),
    "far_corners": cmd(INITIALIZE, N39, ZINC, EFFECT3D) + drag(65535, 65535, 0, 0, 2)
                   + drag(0, 65535, 65535, 0) + drag(65534, 1, 65535, 2),
    "lines_and_points": cmd(INITIALIZE, N312, ELLIPSE) + drag(40, 10, 40, 200) + drag(10, 70, 230, 70)
                        + drag(77, 77, 77, 77, 4) + drag(0, 0, 1, 1),
    "biggest_only_no_pen": cmd(INITIALIZE, N312, R100, BIGGEST_ON, PEN_OFF, XZZ, XY, DRAWN_200)
                           + drag(0, 0, 256, 192) + cmd(DRAWN_00625) + drag(256, 192, 0, 0),
    "not_commands": cmd(0, 1, 2, 103, 149, 1008, 1012, 32770, 32800, 32813, 32833, 32840, 32850, 65535)
                    + cmd(INITIALIZE, N39, STATUS, INFO, EMAIL, EXIT) + drag(3, 3, 90, 60),
    "stray_mouse": release() + move(20, 20, 0) + move(30, 30, MK_SHIFT) + cmd(INITIALIZE, N39)
                   + press(100, 100, 0) + move(10, 150, MK_RBUTTON | MK_CONTROL) + press(5, 5)
                   + move(60, 60) + paint() + release() + release(),
    "pauses_and_all_off": cmd(INITIALIZE, N39, PAUSE_SHOWS, PAUSE_SPHERE, XY, ZDEC) + drag(0, 0, 90, 90)
                          + cmd(ALL_OFF) + drag(0, 0, 90, 90) + cmd(BACK, INITIAL_OFF, CLUSTERWISE_OFF)
                          + drag(0, 0, 90, 90),
}


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(here, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
