/* Start-up watch for bench/startup_bench.sh: starts a program and prints the
 * milliseconds from its start until its first window is mapped on the X
 * display (the display's first MapNotify of a top-level window that is not a
 * pop-up), then ends the program. Exit status 1 when no window showed within
 * 30 seconds.
 *
 *   startup_watch <program> [arguments...]
 */
#include <X11/Xlib.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: startup_watch <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "startup_watch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    double shown = -1;
    const int fd = ConnectionNumber(display);
    while (shown < 0 && nowMs() - start < 30000) {
        while (shown < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
                shown = nowMs() - start;
        }
        if (shown >= 0)
            break;
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        struct timeval wait = {0, 20000};
        select(fd + 1, &in, NULL, NULL, &wait);
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "startup_watch: the program ended before it showed a window\n");
            return 1;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    XCloseDisplay(display);
    if (shown < 0) {
        fprintf(stderr, "startup_watch: no window within 30 s\n");
        return 1;
    }
    printf("%.1f\n", shown);
    return 0;
}
