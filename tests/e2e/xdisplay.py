"""A thin ctypes window onto an X display: screenshots, the root colour, window shapes and
structure events. CI has no ImageMagick and no python-xlib, but libX11 and libXext are always
there (Qt links them), and reading the framebuffer in-process is fast enough to catch a window
that is on the screen for a few milliseconds."""

import ctypes
import ctypes.util

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")

_ulong = ctypes.c_ulong
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = _ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, _ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, _ulong, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.c_void_p]
_x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, _ulong, _ulong]
_x11.XClearWindow.argtypes = [ctypes.c_void_p, _ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, _ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XInternAtom.restype = _ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, _ulong, _ulong, ctypes.c_long, ctypes.c_long,
                                    ctypes.c_int, _ulong, ctypes.POINTER(_ulong),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(_ulong),
                                    ctypes.POINTER(_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, _ulong, ctypes.POINTER(_ulong),
                            ctypes.POINTER(_ulong), ctypes.POINTER(ctypes.c_void_p),
                            ctypes.POINTER(ctypes.c_uint)]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = _ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, _ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_int, _ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, _ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, _ulong]
_xext.XShapeGetRectangles.restype = ctypes.c_void_p
_xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, _ulong, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]

ZPixmap = 2
AllPlanes = 0xFFFFFFFF
SubstructureNotifyMask = 1 << 19
CreateNotify, DestroyNotify, UnmapNotify, MapNotify, ReparentNotify = 16, 17, 18, 19, 21
ShapeBounding = 0

# A window can vanish between an event and a query about it; Xlib's default handler would end
# this process for the BadWindow that follows.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda _display, _event: 0)
_x11.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage; the function table after them is not needed.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", _ulong),
                ("green_mask", _ulong), ("blue_mask", _ulong)]


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", _ulong), ("pixels", ctypes.c_void_p),
                ("atom", _ulong), ("name", ctypes.c_char_p)]


_xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
_xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]


class Shot:
    """Pixels of one screen rectangle, read as (r, g, b) by screen coordinates."""

    def __init__(self, left, top, width, height, data, stride):
        self.left, self.top, self.width, self.height = left, top, width, height
        self._data, self._stride = data, stride

    def pixel(self, x, y):
        offset = (y - self.top) * self._stride + (x - self.left) * 4
        b, g, r = self._data[offset], self._data[offset + 1], self._data[offset + 2]
        return (r, g, b)


class Display:
    def __init__(self, name):
        self._dpy = _x11.XOpenDisplay(name.encode())
        if not self._dpy:
            raise RuntimeError("cannot open display " + name)
        self.root = _x11.XDefaultRootWindow(self._dpy)
        self._event = ctypes.create_string_buffer(192)

    def close(self):
        if self._dpy:
            _x11.XCloseDisplay(self._dpy)
            self._dpy = None

    def set_root_colour(self, rgb):
        # What xsetroot -solid does, without needing x11-xserver-utils.
        r, g, b = rgb
        _x11.XSetWindowBackground(self._dpy, self.root, (r << 16) | (g << 8) | b)
        _x11.XClearWindow(self._dpy, self.root)
        _x11.XSync(self._dpy, 0)

    def shot(self, left, top, width, height):
        image = _x11.XGetImage(self._dpy, self.root, left, top, width, height, AllPlanes, ZPixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            info = _XImage.from_address(image)
            if info.bits_per_pixel != 32 or info.byte_order != 0:
                raise RuntimeError("expected a 32-bit little-endian screen")
            data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
            return Shot(left, top, width, height, data, info.bytes_per_line)
        finally:
            _x11.XDestroyImage(image)

    def shape_rectangles(self, window):
        """The window's bounding shape as (x, y, w, h) rectangles, or None when unknown."""
        count, ordering = ctypes.c_int(0), ctypes.c_int(0)
        rects = _xext.XShapeGetRectangles(self._dpy, window, ShapeBounding,
                                          ctypes.byref(count), ctypes.byref(ordering))
        if not rects:
            return None
        try:
            array = ctypes.cast(rects, ctypes.POINTER(_XRectangle))
            return [(array[i].x, array[i].y, array[i].width, array[i].height)
                    for i in range(count.value)]
        finally:
            _x11.XFree(rects)

    def cursor_serial(self):
        """The identity of the pointer's cursor as the screen shows it, 0 when none can be read. A
        window manager that moves a window holds the pointer with a cursor of its own, so a change
        tells when its move has begun and the old one back when it is over. The serial, not the
        name: cursors drawn from the core cursor font, which is what programs fall back on where
        no cursor theme is installed (a fresh Debian), have no name."""
        image = _xfixes.XFixesGetCursorImage(self._dpy)
        if not image:
            return 0
        try:
            return image.contents.cursor_serial
        finally:
            _x11.XFree(image)

    # --- XTest input, the same path xdotool takes, without a process per event -------------

    def move_pointer(self, x, y):
        _xtst.XTestFakeMotionEvent(self._dpy, -1, x, y, 0)
        _x11.XSync(self._dpy, 0)

    def click(self, button=1):
        _xtst.XTestFakeButtonEvent(self._dpy, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self._dpy, button, 0, 0)
        _x11.XSync(self._dpy, 0)

    def key(self, keysym_name):
        """Presses and releases one key named as X names keysyms ("BackSpace", "period", "7")."""
        code = _x11.XKeysymToKeycode(self._dpy, _x11.XStringToKeysym(keysym_name.encode()))
        if not code:
            raise ValueError("no key for " + keysym_name)
        _xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        _x11.XSync(self._dpy, 0)

    def window_manager_running(self):
        """True once a window manager that follows the desktop conventions has taken the screen:
        it names its check window on the root window."""
        atom = _x11.XInternAtom(self._dpy, b"_NET_SUPPORTING_WM_CHECK", 0)
        kind, fmt = _ulong(0), ctypes.c_int(0)
        count, after, data = _ulong(0), _ulong(0), ctypes.c_void_p()
        status = _x11.XGetWindowProperty(self._dpy, self.root, atom, 0, 1, 0, 0, ctypes.byref(kind),
                                         ctypes.byref(fmt), ctypes.byref(count),
                                         ctypes.byref(after), ctypes.byref(data))
        if data:
            _x11.XFree(data)
        return status == 0 and count.value > 0

    def watch_top_levels(self):
        _x11.XSelectInput(self._dpy, self.root, SubstructureNotifyMask)
        _x11.XSync(self._dpy, 0)

    def pending_events(self):
        """Structure events of top-level windows since the last call: (type, window, w, h,
        parent); the size only for CreateNotify, the new parent only for ReparentNotify."""
        events = []
        while _x11.XPending(self._dpy):
            _x11.XNextEvent(self._dpy, self._event)
            kind = ctypes.c_int.from_buffer(self._event, 0).value
            window = _ulong.from_buffer(self._event, 40).value
            width = height = parent = 0
            if kind == CreateNotify:
                width = ctypes.c_int.from_buffer(self._event, 56).value
                height = ctypes.c_int.from_buffer(self._event, 60).value
            elif kind == ReparentNotify:
                parent = _ulong.from_buffer(self._event, 48).value
            events.append((kind, window, width, height, parent))
        return events

    def top_level_of(self, window):
        """The child of the root window that holds `window`: under a window manager, its
        frame; `window` itself when it is a child of the root; None when it is gone."""
        root, parent = _ulong(0), _ulong(0)
        children, count = ctypes.c_void_p(), ctypes.c_uint(0)
        while True:
            if not _x11.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
                return None
            if children:
                _x11.XFree(children)
            if parent.value == root.value:
                return window
            window = parent.value
