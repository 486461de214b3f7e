#pragma once
// An HTTP/1.1 answer read as its bytes arrive, in bounded memory whatever
// the server sends: a head of at most 16 KiB (its lines however many), and a
// body of at most the caller's limit, whether it comes with a length, in
// chunks (their sizes, extensions and trailers counted too) or until the
// connection closes. Whatever passes a limit is refused at once, before more
// is read. No network here: the fetch feeds it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

inline constexpr qsizetype kMaxHttpHeadBytes = 16 * 1024;

class HttpAnswer {
public:
    enum class State { More, Done, Failed };

    explicit HttpAnswer(qsizetype maxBodyBytes) : maxBody_(maxBodyBytes) {}

    // The next bytes from the server.
    State Take(QByteArrayView bytes);
    // The server closed the connection: the end of a body without a length,
    // an answer cut short otherwise.
    State Closed();

    State Now() const { return state_; }
    // Whether any byte came: a late answer is told from a missing one.
    bool Started() const { return started_; }
    int Status() const { return status_; }
    const QByteArray& Body() const { return body_; }
    // Why it failed.
    const QString& Error() const { return error_; }

private:
    enum class Part { StatusLine, HeadLine, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };
    enum class Framing { Length, Chunked, UntilClose };

    State Fail(const QString& why);
    // A line of the head or the chunks' framing, once its LF came; false
    // when it failed.
    bool TakeLine(QByteArrayView line);
    bool HeadEnded();

    qsizetype maxBody_;
    State state_ = State::More;
    Part part_ = Part::StatusLine;
    Framing framing_ = Framing::UntilClose;
    bool started_ = false;
    int status_ = 0;
    qsizetype length_ = 0;         // the body's Content-Length
    qsizetype chunkLeft_ = 0;      // bytes of the current chunk still to come
    qsizetype headBytes_ = 0;      // the head's bytes and the trailers'
    QByteArray line_;              // a line not yet ended
    QByteArray body_;
    QString error_;
};
