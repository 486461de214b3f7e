#pragma once
// What the metrics endpoint needs to know of a request before Qt HTTP Server
// sees it: whether all of it has arrived, and whether it is one the endpoint
// will read at all. Qt 6.4 buffers a request whole, whatever its size, so the
// bytes are looked at (not taken) as they arrive, and a request that would
// not fit is refused before it is buffered.
#include <QByteArrayView>

struct RequestHead {
    enum class Verdict {
        Incomplete,    // more bytes are needed
        Complete,      // head and body are there: `requestBytes` of them
        HeadTooLarge,  // no end of the head within the limit: 431
        BodyTooLarge,  // a Content-Length past the limit, or a body of unknown length: 413
        Upgrade,       // a WebSocket handshake: there is none here, 404
        Malformed,     // a Content-Length that is no number: 400
    };
    Verdict verdict = Verdict::Incomplete;
    qsizetype requestBytes = 0;
};

// Reads the bytes received so far on a connection, from the start of a
// request; head and body together may take `maxBytes`.
RequestHead ReadRequestHead(QByteArrayView received, qsizetype maxBytes);
