"""Reads the X server's screen through Xlib: what the end-to-end scripts
(bench/window/startup_e2e.sh, bench/xtest_typer.py) watch the program's
windows with."""
import ctypes
import ctypes.util

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


def grab(display, window, left, top, width, height):
    """The pixels of the box (32 bits each) and the bytes of one row."""
    pointer = x11.XGetImage(display, window, left, top, width, height, _ALL_PLANES, _ZPIXMAP)
    image = ctypes.cast(pointer, ctypes.POINTER(_XImage)).contents
    data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
    stride = image.bytes_per_line
    # XDestroyImage is a macro: the image's own destroy function is called.
    image.destroy_image(pointer)
    return data, stride
