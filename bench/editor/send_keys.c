// Keystrokes for the benchmarks from one X connection kept open. Each line on standard input is
// a key (an X keysym such as "a"), optionally followed by a window id and a rectangle in it
// ("a 0x600003 x y w h"). The key is pressed and, after the hold, released; the line written
// back holds the wall-clock time in microseconds just before the press left, and, given a
// rectangle, when its pixels on the screen first differed from before the press (0 if they
// did not within a second): the keystroke as it shows, after the window has drawn and put out
// its frame. A fresh xdotool per key spent 10-100 ms starting up before the key left it.
// Build: cc -O2 -o send_keys send_keys.c -lX11 -lXtst
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static int same(XImage* a, XImage* b) {
  for (int y = 0; y < a->height; y++)
    for (int x = 0; x < a->width; x++)
      if (XGetPixel(a, x, y) != XGetPixel(b, x, y)) return 0;
  return 1;
}

int main(int argc, char** argv) {
  // a person holds a key for tens of milliseconds; the release is an event of its own
  const int hold_ms = argc > 1 ? atoi(argv[1]) : 40;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    char name[64];
    unsigned long window = 0;
    int x = 0, y = 0, w = 0, h = 0;
    const int fields = sscanf(line, "%63s %lx %d %d %d %d", name, &window, &x, &y, &w, &h);
    KeySym sym = fields >= 1 ? XStringToKeysym(name) : NoSymbol;
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      printf("error unknown key %s\n", line);
      fflush(stdout);
      continue;
    }
    XImage* before = NULL;
    int rx = 0, ry = 0;
    if (fields == 6 && w > 0 && h > 0) {
      Window child;
      XTranslateCoordinates(display, (Window)window, root, x, y, &rx, &ry, &child);
      before = XGetImage(display, root, rx, ry, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    }
    const long long at = now_us();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    long long shown = 0;
    int released = 0;
    for (;;) {
      const long long t = now_us();
      if (!released && t - at >= hold_ms * 1000LL) {
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        released = 1;
      }
      if (before != NULL && shown == 0) {
        XImage* after =
            XGetImage(display, root, rx, ry, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
        if (after != NULL) {
          if (!same(before, after)) shown = now_us();
          XDestroyImage(after);
        }
      }
      if (released && (before == NULL || shown != 0 || t - at > 1000000)) break;
      usleep(200);
    }
    if (before != NULL) XDestroyImage(before);
    printf("%lld %lld\n", at, shown);
    fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
