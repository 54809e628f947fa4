#!/usr/bin/python3
"""Reads a rectangle of the X screen with XGetImage and writes it as PNG.

    xgrab2png.py OUT.png X Y WIDTH HEIGHT        (the display is $DISPLAY)

For pictures with a popup menu open: on Xvfb, `xwd -root` shows an override-redirect window such
as Qt's menu as a black box, while XGetImage on the root window reads what is on the screen. Only
the standard library and libX11, so the screenshot script needs no image toolkit.
"""
import ctypes
import ctypes.util
import os
import sys

from xwd2png import write_png

AllPlanes = ctypes.c_ulong(-1).value
ZPixmap = 2


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


def main():
    path = sys.argv[1]
    left, top, width, height = map(int, sys.argv[2:6])
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise SystemExit("cannot open display %s" % os.environ["DISPLAY"])
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), left, top, width, height,
                          AllPlanes, ZPixmap)
    if not image:
        raise SystemExit("XGetImage failed")
    info = XImage.from_address(image)
    if info.bits_per_pixel != 32 or info.byte_order != 0:
        raise SystemExit("expected a 32-bit little-endian screen")
    data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
    rows = []
    for y in range(height):
        line = data[y * info.bytes_per_line:y * info.bytes_per_line + 4 * width]
        row = bytearray(3 * width)
        row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(row)
    write_png(path, rows)


if __name__ == "__main__":
    main()
