# What the tests on a real X server share: waiting for a condition by time, never for a fixed
# time, and starting the helpers a session needs (the accessibility bus, a window manager) so
# that each is known to be up before the program starts.
import subprocess
import time


def wait_until(condition, seconds=20):
    """Calls condition until it gives something true or the time is up; returns its last value."""
    end = time.monotonic() + seconds
    while True:
        found = condition()
        if found or time.monotonic() >= end:
            return found
        time.sleep(0.1)


def root_property(name):
    """The root window's property, or None while nobody has set it."""
    said = subprocess.run(["xprop", "-root", name], capture_output=True, text=True).stdout
    return said if said.startswith(name + "(") else None  # NAME(TYPE) ... once it is set


def accessibility_bus():
    """The accessibility bus's address, as a program asks the session bus for it, or None."""
    said = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                          capture_output=True, text=True).stdout
    return said if "unix:" in said else None


def start_helpers(env, window_manager=False):
    """Starts the accessibility bus (and openbox) and waits until each answers; returns the
    processes, for the caller to end."""
    helpers = [subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=env)]
    waits = [(accessibility_bus, "the accessibility bus")]
    if window_manager:
        helpers.append(subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL))
        # A window manager announces itself on the root window once it manages the screen.
        waits.append((lambda: root_property("_NET_SUPPORTING_WM_CHECK"), "openbox"))
    for ready, what in waits:
        if not wait_until(ready):
            for h in helpers:
                h.terminate()
            raise SystemExit(f"{what} did not start")
    return helpers
