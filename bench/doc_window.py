"""The document window the end-to-end scripts drive, found on the X display
by its title (the document is named doc)."""
import subprocess
import time

TITLE = "^doc"
# From the window's top to the preview's page: the window's menu and tool
# bars and the preview's own bar.
PREVIEW_TOP = 102


def wait_for_window(seconds=60):
    """Waits, at most `seconds`, until the window shows; True when it does."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if subprocess.run(["xdotool", "search", "--name", TITLE], capture_output=True).stdout.strip():
            return True
        time.sleep(0.2)
    return False


def geometry():
    """The window's x, y, width and height on the screen."""
    found = subprocess.run(["xdotool", "search", "--name", TITLE, "getwindowgeometry", "--shell"],
                           capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in found.split() if "=" in line)
    return (int(values.get("X", 0)), int(values.get("Y", 0)),
            int(values.get("WIDTH", 1200)), int(values.get("HEIGHT", 800)))
