#!/usr/bin/python3
# Asks an X window to close as a window manager's close button does: a WM_DELETE_WINDOW client
# message, straight from the display's own server (no window manager needed).
# Usage: wm-delete.py WINDOW_ID
import sys

from Xlib import X, display, protocol
from Xlib.support import unix_connect

# Like libxcb (and so GTK and xdotool), the display's abstract socket first: it belongs to this
# network namespace, while the socket file of the same number may be another namespace's server.
_connect = unix_connect._get_unix_socket


def _abstract_first(address):
    if not address.startswith("\0"):
        try:
            return _connect("\0" + address)
        except OSError:
            pass
    return _connect(address)


unix_connect._get_unix_socket = _abstract_first

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
window.get_geometry()  # fails loudly on a window this display does not have
protocols = d.intern_atom("WM_PROTOCOLS")
delete = d.intern_atom("WM_DELETE_WINDOW")
event = protocol.event.ClientMessage(
    window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])
)
window.send_event(event, event_mask=X.NoEventMask)
d.sync()
d.close()
