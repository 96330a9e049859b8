#include "socketwait_p.h"

#include <winsock2.h>

int waitForSocket(int socket, bool forWrite, int timeoutMs)
{
    WSAPOLLFD p{};
    p.fd = SOCKET(socket);
    p.events = forWrite ? POLLWRNORM : POLLRDNORM;
    const int n = WSAPoll(&p, 1, timeoutMs);
    if (n == SOCKET_ERROR)
        return -1;
    return n > 0 ? 1 : 0;
}
