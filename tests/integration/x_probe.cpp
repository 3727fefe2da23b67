// A tiny X client for the integration test of vurn: what xdotool cannot do.
//   x_probe close WINDOW           send WM_DELETE_WINDOW, as a window manager's close button does
//   x_probe sample WINDOW X0 Y0 X1 Y1
//                                  screenshot of the window; counts the white, black, grey
//                                  and coloured pixels of the picture area (X0,Y0)-(X1,Y1),
//                                  given in the 640x480 picture's own coordinates
//   x_probe count RRGGBB           how many pixels of the whole screen have that colour
//   x_probe banner WINDOW SECONDS  watches the top of the picture for the banner text and
//                                  its flickering line; succeeds once the text was seen
//                                  with the line in two different colours
//   x_probe wait-wm SECONDS        waits until a window manager runs
//   x_probe other-window [NAME]    maps a window of its own and keeps it until killed
//   x_probe intruder NAME          the same, and once it is mapped it takes the input focus
//                                  (as a program that steals the focus does), then says
//                                  "focused" on stdout
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

struct Counts {
  long white = 0, black = 0, grey = 0, colour = 0;
  unsigned long dominantColour = 0;  // the most common coloured pixel, 0xRRGGBB
};

// The picture is the largest 4:3 box in the middle of the window.
struct Picture {
  int x, y, w, h;
};

Picture PictureOf(Display* d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  int pw = a.width, ph = a.height;
  if (pw * 3 > ph * 4) {
    pw = (ph * 4 + 1) / 3;
  } else {
    ph = (pw * 3 + 2) / 4;
  }
  return {(a.width - pw) / 2, (a.height - ph) / 2, pw, ph};
}

unsigned long Rgb(XImage* img, int x, int y) {
  const unsigned long p = XGetPixel(img, x, y);
  // Scaled to 8 bits from the channel's own width (10 bits on a screen of depth 30).
  auto channel = [&](unsigned long mask) -> unsigned long {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    if (mask == 0) return 0;
    return (((p >> shift) & mask) * 255 + mask / 2) / mask;
  };
  return channel(img->red_mask) << 16 | channel(img->green_mask) << 8 | channel(img->blue_mask);
}

// Counts over picture coordinates [x0, x1] x [y0, y1] of 640x480.
bool Sample(Display* d, Window w, double x0, double y0, double x1, double y1, Counts& c) {
  const Picture pic = PictureOf(d, w);
  const int wx0 = pic.x + static_cast<int>(x0 * pic.w / 640),
            wy0 = pic.y + static_cast<int>(y0 * pic.h / 480);
  const int wx1 = pic.x + static_cast<int>((x1 + 1) * pic.w / 640),
            wy1 = pic.y + static_cast<int>((y1 + 1) * pic.h / 480);
  const int width = std::max(1, wx1 - wx0), height = std::max(1, wy1 - wy0);
  XImage* img = XGetImage(d, w, wx0, wy0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (img == nullptr) return false;
  c = Counts{};
  unsigned long best = 0;
  long bestCount = 0;
  static long counts[4096];  // coloured pixels by colour, 4 bits a channel
  std::fill_n(counts, 4096, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long rgb = Rgb(img, x, y);
      const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
      if (hi < 40) {
        ++c.black;
      } else if (lo > 215) {
        ++c.white;
      } else if (hi - lo < 40) {
        ++c.grey;
      } else {
        ++c.colour;
        const unsigned long key = (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        if (++counts[key] > bestCount) {
          bestCount = counts[key];
          best = rgb;
        }
      }
    }
  }
  c.dominantColour = best;
  XDestroyImage(img);
  return true;
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Banner(Display* d, Window w, double seconds) {
  // "Entering Kid-Secure mode": 24 white characters on text row 1 (y 0 to 15); the line
  // under it at y = 22 from x = 0 to 192 takes a new random colour 3333 times.
  std::set<std::string> lineColours;
  int framesWithText = 0;
  const double end = Now() + seconds;
  while (Now() < end) {
    Counts text, line;
    if (!Sample(d, w, 0, 2, 190, 13, text) || !Sample(d, w, 0, 22, 191, 22, line)) return 2;
    if (text.white > 200 && text.colour == 0) {
      ++framesWithText;
      char name[32];
      if (line.colour > line.white && line.colour > line.black) {
        std::snprintf(name, sizeof name, "%06lx", line.dominantColour);
      } else {
        std::snprintf(name, sizeof name, "%s", line.white > line.black ? "white" : "black");
      }
      lineColours.insert(name);
      std::printf("banner frame: line %s\n", name);
      if (lineColours.size() >= 2) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("banner: %d frames with the text, %zu line colours\n", framesWithText,
              lineColours.size());
  return 1;
}

int Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

int WaitForWindowManager(Display* d, double seconds) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const double end = Now() + seconds;
  while (Now() < end) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &n, &after, &data) == Success &&
        data != nullptr) {
      XFree(data);
      if (n == 1) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 1;
}

int OtherWindow(Display* d, const char* name, bool takeFocus) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XStoreName(d, w, name);
  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  XFlush(d);
  if (takeFocus) {
    XEvent e;
    do { XNextEvent(d, &e); } while (e.type != MapNotify);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    std::printf("focused\n");
    std::fflush(stdout);
  }
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int Count(Display* d, unsigned long rgb) {
  const Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                          AllPlanes, ZPixmap);
  if (img == nullptr) return 2;
  long n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((XGetPixel(img, x, y) & 0xFFFFFF) == rgb) ++n;
    }
  }
  XDestroyImage(img);
  std::printf("%ld\n", n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x_probe close|sample|count|banner|wait-wm|other-window|intruder ...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x_probe: cannot open the display\n");
    return 2;
  }
  const std::string what = argv[1];
  auto window = [&]() { return static_cast<Window>(std::strtoul(argv[2], nullptr, 0)); };
  if (what == "close" && argc == 3) return Close(d, window());
  if (what == "count" && argc == 3) return Count(d, std::strtoul(argv[2], nullptr, 16));
  if (what == "banner" && argc == 4) return Banner(d, window(), std::atof(argv[3]));
  if (what == "wait-wm" && argc == 3) return WaitForWindowManager(d, std::atof(argv[2]));
  if (what == "other-window") return OtherWindow(d, argc > 2 ? argv[2] : "other", false);
  if (what == "intruder" && argc == 3) return OtherWindow(d, argv[2], true);
  if (what == "sample" && argc == 7) {
    Counts c;
    if (!Sample(d, window(), std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]),
                std::atof(argv[6]), c))
      return 2;
    std::printf("white %ld black %ld grey %ld colour %ld\n", c.white, c.black, c.grey, c.colour);
    return 0;
  }
  std::fprintf(stderr, "x_probe: bad arguments\n");
  return 2;
}
