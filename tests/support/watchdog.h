// A watchdog for work that must not block on a named pipe: while the work
// runs, a thread waits for it; when it has not ended after a minute, the
// thread opens each of the pipes for writing, so that an open blocked on one
// returns and the test can report the hang instead of stalling. Only a hang
// makes it fire. The work runs on the caller's thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace petal_test {

inline bool EndsWithoutHanging(const std::function<void()>& work, const std::vector<std::string>& pipes) {
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0) return false;
    std::atomic<bool> fired = false;
    std::thread watchdog([&] {
        pollfd ended{done[0], POLLIN, 0};
        if (poll(&ended, 1, 60 * 1000) == 1) return;
        fired = true;
        for (const std::string& pipe : pipes) {
            int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
        }
    });
    work();
    char byte = 1;
    (void)!write(done[1], &byte, 1);
    watchdog.join();
    close(done[0]);
    close(done[1]);
    return !fired;
}

}  // namespace petal_test
