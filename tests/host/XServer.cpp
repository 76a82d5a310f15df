// Xlib and process code only: no JUCE header may follow Xlib's macros.

#include "host/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plumora::test::xserver
{
namespace
{
// JUCE's window hints raise errors with no window manager (BadAtom on
// WM_PROTOCOLS); Xlib's default handler would end the process for them.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// Reads the whole file at path into one string; a file that cannot be opened gives an empty
// string, so the Xvfb failure message ends with no output rather than an error.
std::string readFile (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The display number Xvfb writes to fd once it accepts connections, or -1
// when it ends or the time is up first.
int awaitDisplayNumber (int fd, int timeoutMs)
{
    // Xvfb may write the number in more than one piece, so the pieces are collected here and
    // parsed only once a newline has arrived.
    std::string text;
    for (;;)
    {
        pollfd wanted { fd, POLLIN, 0 };
        // The timeout applies to each wait on its own, not to the whole loop: each piece of text
        // that arrives starts a new wait of up to timeoutMs.
        const int ready = poll (&wanted, 1, timeoutMs);
        // A signal that interrupts poll is not a failure, so the wait starts again; zero means the
        // time ran out and a negative value is any other error.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char buffer[32];
        // A read of zero bytes means every writer closed the pipe, which, once the parent has
        // closed its own end, only happens when Xvfb has ended.
        const auto got = read (fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        text.append (buffer, static_cast<std::size_t> (got));
        if (text.find ('\n') != std::string::npos)
            return std::atoi (text.c_str());
    }
}

// Starts Xvfb in a child process and opens a connection to it, then optionally a window manager.
// problem stays empty only if every step succeeded, and later calls check connection before using
// it.
struct PrivateServer
{
    std::string problem;
    // Separate from the connections that windows open through DISPLAY; grabs, pointer and key
    // events all go through it.
    Display* connection = nullptr; // the grabs' own connection

    PrivateServer (int width, int height)
    {
        // The template's X's are replaced by mkstemp; the file collects Xvfb's output so a failure
        // message can quote it.
        char logPath[] = "/tmp/plumora-xvfb-XXXXXX";
        const int log = mkstemp (logPath);
        // displayPipe carries the display number from Xvfb; execPipe is close-on-exec, so a
        // successful exec closes it and the parent reads nothing, while a failed exec leaves it
        // open to carry errno.
        int displayPipe[2] = { -1, -1 };
        int execPipe[2] = { -1, -1 };
        if (log < 0 || pipe (displayPipe) != 0 || pipe2 (execPipe, O_CLOEXEC) != 0)
        {
            problem = std::string ("cannot prepare to start Xvfb: ") + std::strerror (errno);
            return;
        }

        // Everything the child needs is made before fork: after it, only
        // async-signal-safe calls.
        const std::string fd = std::to_string (displayPipe[1]);
        // For 2560 x 1800 this gives "2560x1800x24", a screen of depth 24.
        const std::string screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
        // -displayfd makes Xvfb choose a free display number and write it to the given descriptor;
        // -noreset keeps the server from resetting when its last client disconnects.
        const char* arguments[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                    "-nolisten", "tcp", "-noreset", nullptr };
        // Taken before fork so the child can tell whether the parent already ended before prctl
        // took effect.
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0)
        {
            problem = std::string ("cannot start Xvfb: ") + std::strerror (errno);
            return;
        }
        if (child == 0)
        {
            // The server goes when this process goes, however it ends.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died between fork and prctl, the death signal would never arrive and
            // the server would outlive it, so the child stops here.
            if (getppid() != parent)
                _exit (1);
            dup2 (log, STDOUT_FILENO);
            dup2 (log, STDERR_FILENO);
            // Only the read end is closed; the write end is not close-on-exec and is passed to
            // Xvfb as the -displayfd descriptor.
            close (displayPipe[0]);
            execvp ("Xvfb", const_cast<char* const*> (arguments));
            const int error = errno;
            // Reached only if execvp failed; errno goes to the parent through execPipe, which is
            // still open, and 127 is the exit status.
            [[maybe_unused]] const auto written = write (execPipe[1], &error, sizeof (error));
            _exit (127);
        }

        // The parent must drop its own write ends, or its reads would never see end-of-file when
        // the child ends.
        close (displayPipe[1]);
        close (execPipe[1]);
        close (log);
        int execError = 0;
        // Blocks until the exec outcome is known: end-of-file on success, a whole int of errno on
        // failure.
        const bool execFailed = read (execPipe[0], &execError, sizeof (execError)) == sizeof (execError);
        close (execPipe[0]);
        // Waits up to 20000 ms for the display number, and only if Xvfb actually started.
        const int number = execFailed ? -1 : awaitDisplayNumber (displayPipe[0], 20000);
        close (displayPipe[0]);

        if (execFailed)
            problem = std::string ("cannot run Xvfb (") + std::strerror (execError)
                    + "): install the Debian packages xvfb and xauth (scripts/install-packages.sh does)";
        else if (number < 0)
        {
            // WNOHANG checks, without blocking, whether Xvfb already exited, and reaps it if so.
            const bool ended = waitpid (child, nullptr, WNOHANG) == child;
            if (! ended)
            {
                // Still running but not ready in time: it is stopped and reaped so no child is
                // left behind.
                kill (child, SIGTERM);
                waitpid (child, nullptr, 0);
            }
            problem = std::string (ended ? "Xvfb ended before it was ready" : "Xvfb was not ready within 20 s")
                    + "; its output:\n" + readFile (logPath);
        }
        // The log is removed on every path, after any failure message has read it.
        unlink (logPath);
        if (! problem.empty())
            return;

        // Display number 3 gives ":3".
        const std::string name = ":" + std::to_string (number);
        // Overwrites any existing DISPLAY, so connections in this process that take their display
        // from the environment reach this server.
        setenv ("DISPLAY", name.c_str(), 1);
        // Installed before the first connection opens and applies to every connection in the
        // process, so X errors anywhere are ignored from here on.
        XSetErrorHandler (ignoreXError);
        connection = XOpenDisplay (name.c_str());
        if (connection == nullptr)
            problem = "Xvfb runs on display " + name + " but it cannot be opened";
        else if (const char* manager = std::getenv ("PLUMORA_TEST_WINDOW_MANAGER"); manager != nullptr && *manager != 0)
            startWindowManager (manager);
    }

    // A window manager on the display (openbox, say), as a desktop has one:
    // it gives the focus to windows that open when it decides to, which is
    // where focus faults live. Ready once it announces itself on the root.
    void startWindowManager (const char* manager)
    {
        // Same fork and death-signal arrangement as for Xvfb; the manager inherits DISPLAY and so
        // runs on the private display.
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0)
        {
            problem = std::string ("cannot start ") + manager + ": " + std::strerror (errno);
            return;
        }
        if (child == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (1);
            // The manager's output is discarded.
            const int quiet = open ("/dev/null", O_WRONLY);
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
            // Runs the manager found on PATH with no arguments; 127 is the exit status when it
            // cannot be run.
            execlp (manager, manager, static_cast<char*> (nullptr));
            _exit (127);
        }
        // A window manager that follows the EWMH convention sets this property on the root window
        // once it manages the screen.
        const Atom announced = XInternAtom (connection, "_NET_SUPPORTING_WM_CHECK", False);
        // Checks every 20 ms for at most 20000 ms, so about 1000 times.
        for (int waited = 0; waited < 20000; waited += 20)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            // Asks for at most one item and leaves the property in place; any type will do, since
            // only its presence matters.
            XGetWindowProperty (connection, DefaultRootWindow (connection), announced, 0, 1, False, AnyPropertyType,
                                &type, &format, &items, &left, &data);
            if (data != nullptr)
                XFree (data);
            if (items > 0)
            {
                managed = true;
                return;
            }
            // A manager that has already exited will never announce itself, so the wait ends
            // early.
            if (waitpid (child, nullptr, WNOHANG) == child)
                break;
            usleep (20000);
        }
        // Reached on timeout or when the manager exited; managed stays false.
        problem = std::string ("the window manager ") + manager + " did not start (is it installed?)";
    }

    // Set only once the manager announced itself; windowManagerRuns and findWindowNamed read it.
    bool managed = false;
};

// Created once by startPrivateDisplay and never deleted; null means no display was started.
PrivateServer* server = nullptr;

// The bits of a colour channel in a pixel: where they start and how many.
struct Channel
{
    // For a red mask of 0xff0000 shift is 16 and bits 8; for the 16-bit mask 0xf800 they are 11
    // and 5.
    int shift = 0;
    int bits = 0;

    explicit Channel (unsigned long mask)
    {
        // A zero mask would make the first loop run forever, so it leaves bits at 0.
        if (mask == 0)
            return;
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        while ((mask & 1) != 0)
        {
            mask >>= 1;
            ++bits;
        }
    }

    // Channels of 8 or more bits keep their top 8; narrower ones are scaled, so 5-bit 31 gives 255
    // and 16 gives 16 * 255 / 31 = 131.
    std::uint32_t eightBits (unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const auto value = (pixel >> shift) & ((1ul << bits) - 1);
        return static_cast<std::uint32_t> (bits >= 8 ? value >> (bits - 8) : (value * 255) / ((1ul << bits) - 1));
    }
};
} // namespace

std::string startPrivateDisplay (int width, int height)
{
    static std::once_flag once;
    // Only the first call's width and height are used; every later call gets the same server and
    // its same problem text.
    std::call_once (once, [&] { server = new PrivateServer (width, height); }); // lives until the process ends
    return server->problem;
}

Grab grabWindow (unsigned long window)
{
    Grab grab;
    if (server == nullptr || server->connection == nullptr)
    {
        grab.error = "no private display (startPrivateDisplay first)";
        return grab;
    }
    Display* display = server->connection;
    // Waits until the server has handled every request sent so far on this connection before the
    // window is read.
    XSync (display, False);

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, static_cast<Window> (window), &attributes) == 0)
    {
        grab.error = "no such window";
        return grab;
    }
    // An unmapped window has no pixels on the screen to read.
    if (attributes.map_state != IsViewable)
    {
        grab.error = "the window is not shown";
        return grab;
    }

    // The screen's pixels where the window is: what the user sees, child
    // windows of other connections (the plug-in's) included.
    int x = 0, y = 0;
    Window child = 0;
    // Translates the window's origin into root coordinates, since the pixels are read from the
    // root.
    XTranslateCoordinates (display, static_cast<Window> (window), attributes.root, 0, 0, &x, &y, &child);
    const int screenWidth = WidthOfScreen (attributes.screen);
    const int screenHeight = HeightOfScreen (attributes.screen);
    // The rectangle must lie wholly inside the root, as XGetImage on the root fails for one that
    // does not.
    if (x < 0 || y < 0 || x + attributes.width > screenWidth || y + attributes.height > screenHeight)
    {
        grab.error = "the window (" + std::to_string (attributes.width) + " x " + std::to_string (attributes.height)
                   + " at " + std::to_string (x) + ", " + std::to_string (y) + ") is not wholly on the "
                   + std::to_string (screenWidth) + " x " + std::to_string (screenHeight) + " screen";
        return grab;
    }

    XImage* image = XGetImage (display, attributes.root, x, y, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        grab.error = "XGetImage failed";
        return grab;
    }

    // The masks come from the image's visual; one Channel per colour turns any pixel layout into 8
    // bits a channel.
    const Channel red (image->red_mask), green (image->green_mask), blue (image->blue_mask);
    grab.width = attributes.width;
    grab.height = attributes.height;
    // Sized in size_t so width times height cannot overflow int.
    grab.argb.resize (static_cast<std::size_t> (grab.width) * static_cast<std::size_t> (grab.height));
    for (int row = 0; row < grab.height; ++row)
        for (int column = 0; column < grab.width; ++column)
        {
            const unsigned long pixel = XGetPixel (image, column, row);
            // Alpha is always set to opaque, since the screen has no transparency.
            grab.argb[static_cast<std::size_t> (row * grab.width + column)] =
                0xff000000u | (red.eightBits (pixel) << 16) | (green.eightBits (pixel) << 8) | blue.eightBits (pixel);
        }
    XDestroyImage (image);
    return grab;
}

namespace
{
// The server's connection for input, or why there is none.
Display* inputConnection (std::string& problem)
{
    if (server == nullptr || server->connection == nullptr)
    {
        problem = "no private display (startPrivateDisplay first)";
        return nullptr;
    }
    // XTEST is checked on every call because all fake input depends on it.
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (server->connection, &event, &error, &major, &minor))
    {
        problem = "the X server has no XTEST extension";
        return nullptr;
    }
    return server->connection;
}

// Moves the pointer to a point of a window; false when the window is gone.
bool movePointer (Display* display, unsigned long window, int x, int y)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, static_cast<Window> (window), &attributes) == 0)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in screen coordinates, so the point is translated from the window's
    // to the root's.
    XTranslateCoordinates (display, static_cast<Window> (window), attributes.root, x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, XScreenNumberOfScreen (attributes.screen), rootX, rootY, CurrentTime);
    // Waits until the motion is handled so later button events land at the new point.
    XSync (display, False);
    return true;
}

// A short pause between input events, as a hand leaves: toolkits read a
// press and a release at the same instant as no click at all.
void pause() { usleep (30000); }

// Presses Control, then Shift, then the key, and releases them in reverse order; an empty string
// means the key was sent.
std::string sendKey (Display* display, KeySym symbol, bool withShift, bool withControl)
{
    const KeyCode code = XKeysymToKeycode (display, symbol);
    // Zero means the server's keymap has no key producing this keysym.
    if (code == 0)
        return "no key for keysym " + std::to_string (symbol);
    const KeyCode shift = XKeysymToKeycode (display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode (display, XK_Control_L);
    if (withControl)
        XTestFakeKeyEvent (display, control, True, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);
    if (withControl)
        XTestFakeKeyEvent (display, control, False, CurrentTime);
    XSync (display, False);
    pause();
    return {};
}

// Prefers _NET_WM_NAME and falls back to WM_NAME only when it is absent; the result is empty if
// neither is set.
std::string titleOf (Display* display, Window window)
{
    std::string title;
    XTextProperty property {};
    const Atom utf8Name = XInternAtom (display, "_NET_WM_NAME", False);
    if (XGetTextProperty (display, window, &property, utf8Name) != 0 || XGetWMName (display, window, &property) != 0)
    {
        if (property.value != nullptr)
            title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }
    return title;
}

// A window manager puts each client window inside a frame of its own.
unsigned long clientNamed (Display* display, Window frame, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, frame, &root, &parent, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        if (titleOf (display, children[i]) == title)
            found = children[i];
    XFree (children);
    return found;
}
} // namespace

// One press of button 1.
std::string click (unsigned long window, int x, int y) { return click (window, x, y, 1, 1); }

// Button numbers follow X's (1 is the left), and count presses make a multiple click, two for a
// double click; each press is preceded by a pause.
std::string click (unsigned long window, int x, int y, int button, int count)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    if (! movePointer (display, window, x, y))
        return "no such window";
    for (int press = 0; press < count; ++press)
    {
        pause();
        XTestFakeButtonEvent (display, static_cast<unsigned> (button), True, CurrentTime);
        XSync (display, False);
        pause();
        XTestFakeButtonEvent (display, static_cast<unsigned> (button), False, CurrentTime);
        XSync (display, False);
    }
    return {};
}

std::string drag (unsigned long window, int fromX, int fromY, int toX, int toY, int steps)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    if (! movePointer (display, window, fromX, fromY))
        return "no such window";
    pause();
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    // A steps value of 0 or less becomes 1, a single jump to the end point.
    steps = steps < 1 ? 1 : steps;
    for (int step = 1; step <= steps; ++step)
    {
        pause();
        // Points are spread evenly with integer division: from x 10 to 110 in 4 steps gives 35,
        // 60, 85 and 110, so the last step always lands exactly on the end.
        movePointer (display, window, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
    }
    pause();
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    return {};
}

std::string moveTo (unsigned long window, int x, int y)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    if (! movePointer (display, window, x, y))
        return "no such window";
    pause();
    return {};
}

std::string setButton (unsigned long window, int x, int y, int button, bool down)
{
    if (auto problem = moveTo (window, x, y); ! problem.empty())
        return problem;
    // moveTo has already checked that server and its connection exist.
    Display* display = server->connection;
    // Presses or releases alone, so a test can hold a button down across other moves.
    XTestFakeButtonEvent (display, static_cast<unsigned> (button), down ? True : False, CurrentTime);
    XSync (display, False);
    pause();
    return {};
}

std::string typeText (const std::string& text)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    for (const char character : text)
    {
        // Anything else is refused before it is sent, though the characters before it have already
        // been typed.
        if (! std::isalnum (static_cast<unsigned char> (character)) && character != ' ' && character != '.' && character != '-' && character != '/')
            return "only letters, digits, spaces, points, minus signs and slashes can be typed";
        // Latin-1 keysyms are the characters' own codes.
        const bool upper = character >= 'A' && character <= 'Z';
        // An upper-case letter is sent as its lower-case keysym with Shift held, so 'Q' becomes
        // 'q' plus Shift.
        const KeySym symbol = character == '.'   ? XK_period
                              : character == '-' ? XK_minus
                              : character == '/' ? XK_slash
                                                 : static_cast<KeySym> (upper ? character - 'A' + 'a' : character);
        problem = sendKey (display, symbol, upper, false);
        if (! problem.empty())
            return problem;
    }
    return {};
}

// keysymName is a name as XStringToKeysym reads it, such as "Return" or "Tab".
std::string pressKey (const std::string& keysymName, bool withControl)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    const KeySym symbol = XStringToKeysym (keysymName.c_str());
    if (symbol == NoSymbol)
        return "no keysym named " + keysymName;
    return sendKey (display, symbol, false, withControl);
}

// Sends only the press or only the release, so a key such as a modifier can stay down between
// other calls.
std::string holdKey (const std::string& keysymName, bool down)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    const KeySym symbol = XStringToKeysym (keysymName.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode (display, symbol);
    if (code == 0)
        return "no key named " + keysymName;
    XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
    XSync (display, False);
    pause();
    return {};
}

bool windowManagerRuns() { return server != nullptr && server->managed; }

// True when window, or a window inside it, has the keyboard focus.
static bool holdsFocus (Display* display, Window window)
{
    // Walks up from the focused window through its parents, at most 8 levels; no focus or
    // PointerRoot gives false.
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (display, &focused, &revert);
    for (int depth = 0; depth < 8 && focused != 0 && focused != PointerRoot; ++depth)
    {
        if (focused == window)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, focused, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        focused = parent;
    }
    return false;
}

std::string focusWindow (unsigned long window)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return problem;
    // RevertToParent sends the focus to the window's parent if the window later becomes
    // unviewable; errors go to the ignoring handler, so an empty result only means the request was
    // sent.
    XSetInputFocus (display, static_cast<Window> (window), RevertToParent, CurrentTime);
    XSync (display, False);
    return {};
}

bool hasFocus (unsigned long window)
{
    std::string problem;
    Display* display = inputConnection (problem);
    return display != nullptr && holdsFocus (display, static_cast<Window> (window));
}

// Returns 0 when there is no display, no connection or no window with this title.
unsigned long findWindowNamed (const std::string& title)
{
    std::string problem;
    Display* display = inputConnection (problem);
    if (display == nullptr)
        return 0;
    XSync (display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    // XQueryTree lists children from bottom to top of the stacking order, so walking backwards
    // finds the topmost match.
    for (unsigned int i = count; i-- > 0 && found == 0;) // topmost first
    {
        XWindowAttributes attributes {};
        // Unmapped windows are skipped, so a hidden window with the same title is never returned.
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (titleOf (display, children[i]) == title)
            found = children[i];
        else if (windowManagerRuns())
            found = clientNamed (display, children[i], title); // inside the manager's frame
    }
    XFree (children);
    return found;
}

} // namespace plumora::test::xserver
