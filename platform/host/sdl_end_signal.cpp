#include "platform/host/sdl_end_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace layer {

namespace {

// A signal handler reaches nothing but this one descriptor.
int g_endSignalWrite = -1;

void OnEndSignal(int) {
    int saved = errno;
    char byte = 1;
    // The pipe does not block: when it is full, a signal is already waiting.
    ssize_t written = write(g_endSignalWrite, &byte, 1);
    (void)written;
    errno = saved;
}

int OpenEndSignalPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_endSignalWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A parent may have left them blocked; one already waiting comes now.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    return fds[0];
}

}  // namespace

void CatchEndSignals() { EndSignalDescriptor(); }

int EndSignalDescriptor() {
    static const int read = OpenEndSignalPipe();
    return read;
}

bool EndSignalled() {
    pollfd fd{EndSignalDescriptor(), POLLIN, 0};
    return fd.fd >= 0 && poll(&fd, 1, 0) > 0;
}

}  // namespace layer
