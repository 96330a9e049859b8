#include "socketwait_p.h"

#include <cerrno>
#include <poll.h>

int waitForSocket(int socket, bool forWrite, int timeoutMs)
{
    pollfd p{};
    p.fd = socket;
    p.events = forWrite ? POLLOUT : POLLIN;
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n >= 0)
            return n > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
    }
}
