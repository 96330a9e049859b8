#pragma once

// Waits until a socket can be read (forWrite false) or written, at most timeoutMs milliseconds (a
// negative time-out waits without end). 1: ready; 0: the time ran out; -1: the wait failed.
int waitForSocket(int socket, bool forWrite, int timeoutMs);
