#pragma once
// Writes a WebAnswer on a connection the gate let through, then ends it:
// every answer is the connection's last. A stream is read only as fast as
// the client takes what was sent, so a download of ten years holds a few
// hundred KiB at a time, and the connection's deadline counts from the
// last part sent rather than from the start.
#include "WebAnswer.h"

class QTcpSocket;

// `head`: the answer to a HEAD, without its body.
void WriteWebAnswer(QTcpSocket* socket, WebAnswer answer, bool head);
