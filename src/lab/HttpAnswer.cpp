/*
 * Parses an HTTP/1.x answer piece by piece. Take cuts the incoming bytes into lines (the status,
 * the header lines, chunk sizes, the ends of chunks, trailers) and hands each complete line to
 * TakeLine, while body bytes go straight into the body. Once the head's blank line comes,
 * HeadEnded picks a body of a given length, chunks, or a body that runs until Closed. Every
 * failure goes through Fail, which drops the partial line and body and keeps only the reason.
 */
#include "HttpAnswer.h"

#include <QList>

#include <algorithm>

namespace {

// A chunk's size line: a few hex digits and perhaps an extension, which is
// not read; a longer one is no server's.
constexpr qsizetype kMaxChunkLine = 1024;

// A limit of 100000 bytes reads as 97 KiB, since the division rounds down.
QString TooLarge(qsizetype maxBody) { return QString("the answer is larger than %1 KiB").arg(maxBody / 1024); }

}  // namespace

HttpAnswer::State HttpAnswer::Fail(const QString& why)
{
    state_ = State::Failed;
    error_ = why;
    line_.clear();
    body_.clear();
    return state_;
}

HttpAnswer::State HttpAnswer::Take(QByteArrayView bytes)
{
    // Any byte at all, even part of the status line, counts as started.
    if (!bytes.isEmpty())
        started_ = true;
    while (state_ == State::More && !bytes.isEmpty()) {
        if (part_ == Part::Body || part_ == Part::ChunkData) {
            qsizetype n = bytes.size();
            if (part_ == Part::ChunkData)
                n = std::min(n, chunkLeft_);
            else if (framing_ == Framing::Length)
                n = std::min(n, length_ - body_.size());
            // Only a body read until close is checked here. A declared length and each chunk's
            // size are checked against the limit before their bytes come.
            if (framing_ == Framing::UntilClose && body_.size() + n > maxBody_)
                return Fail(TooLarge(maxBody_));
            body_.append(bytes.first(n));
            bytes = bytes.sliced(n);
            if (part_ == Part::ChunkData) {
                chunkLeft_ -= n;
                if (chunkLeft_ == 0)
                    part_ = Part::ChunkEnd;
            } else if (framing_ == Framing::Length && body_.size() == length_) {
                state_ = State::Done;
            }
            continue;
        }
        // A line: of the head, a chunk's size, the CRLF after a chunk's data,
        // or a trailer. Its bytes count against its limit before it ends.
        const qsizetype lf = bytes.indexOf('\n');
        // Without an LF the rest is a partial line. It is kept in line_, and the loop ends to wait
        // for more.
        const QByteArrayView piece = lf < 0 ? bytes : bytes.first(lf + 1);
        // Trailers count against the head's limit, so endless trailers are refused too.
        const bool inHead = part_ == Part::StatusLine || part_ == Part::HeadLine || part_ == Part::Trailer;
        if (inHead) {
            headBytes_ += piece.size();
            if (headBytes_ > kMaxHttpHeadBytes)
                return Fail(QString("the answer's head is longer than %1 KiB").arg(kMaxHttpHeadBytes / 1024));
        } else if (line_.size() + piece.size() > kMaxChunkLine) {
            return Fail("a chunk's size line is too long");
        }
        line_.append(piece);
        bytes = bytes.sliced(piece.size());
        if (lf < 0)
            break;
        QByteArray line = std::move(line_);
        line_.clear();
        // The LF, and a CR before it, are dropped, so both CRLF and a bare LF end a line.
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A failing TakeLine has already set Failed.
        if (!TakeLine(line))
            return state_;
    }
    return state_;
}

bool HttpAnswer::TakeLine(QByteArrayView line)
{
    switch (part_) {
    case Part::StatusLine: {
        // "HTTP/1.1 200 OK"
        const QList<QByteArray> words = line.toByteArray().split(' ');
        bool number = false;
        status_ = words.value(1).toInt(&number);
        if (!line.startsWith("HTTP/1.") || words.size() < 2 || !number || status_ < 100 || status_ > 999) {
            Fail("the answer is not HTTP");
            return false;
        }
        part_ = Part::HeadLine;
        return true;
    }
    case Part::HeadLine: {
        if (line.isEmpty())
            return HeadEnded();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;  // a folded line or noise: nothing read from it
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        // Chunked wins over Content-Length in either order. A length seen later is ignored, and
        // one seen earlier loses its framing to Chunked.
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            framing_ = Framing::Chunked;
        } else if (name == "content-length" && framing_ != Framing::Chunked) {
            bool number = false;
            length_ = value.toLongLong(&number);
            if (!number || length_ < 0) {
                Fail("the answer's length is not a number");
                return false;
            }
            framing_ = Framing::Length;
        }
        return true;
    }
    case Part::ChunkSize: {
        // Only the hex digits before any ';' are read, so "1a;x=y" gives 26.
        const QByteArrayView digits = line.first(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
        bool number = false;
        const qsizetype size = digits.toByteArray().toLongLong(&number, 16);
        // At most 15 hex digits are taken, which keeps body_.size() + size below from overflowing.
        if (!number || size < 0 || digits.size() > 15) {
            Fail("a chunk's size is not a number");
            return false;
        }
        // The limit is checked on the size line, before any of the chunk's data is taken.
        if (body_.size() + size > maxBody_) {
            Fail(TooLarge(maxBody_));
            return false;
        }
        chunkLeft_ = size;
        // A zero-size chunk ends the data. Trailer lines follow, up to a blank one.
        part_ = size == 0 ? Part::Trailer : Part::ChunkData;
        return true;
    }
    case Part::ChunkEnd:
        // The line after a chunk's data must be empty. Any byte there means the data ran past its
        // size.
        if (!line.isEmpty()) {
            Fail("a chunk is longer than its size");
            return false;
        }
        part_ = Part::ChunkSize;
        return true;
    case Part::Trailer:
        // A trailer's contents are ignored; only its end and its bytes count.
        if (line.isEmpty())
            state_ = State::Done;
        return true;
    case Part::Body:
    case Part::ChunkData:
        break;
    }
    return true;
}

bool HttpAnswer::HeadEnded()
{
    // An interim answer ("100 Continue") is followed by the real one; its
    // bytes stay counted, so that endless ones are refused too.
    if (status_ >= 100 && status_ < 200) {
        // The interim answer's framing is dropped, so the real answer's head sets its own.
        part_ = Part::StatusLine;
        framing_ = Framing::UntilClose;
        return true;
    }
    // A declared length over the limit is refused before any body byte is read.
    if (framing_ == Framing::Length && length_ > maxBody_) {
        Fail(TooLarge(maxBody_));
        return false;
    }
    if (framing_ == Framing::Chunked) {
        part_ = Part::ChunkSize;
    } else {
        part_ = Part::Body;
        // A length of 0 is complete at once, with no close needed.
        if (framing_ == Framing::Length && length_ == 0)
            state_ = State::Done;
    }
    return true;
}

HttpAnswer::State HttpAnswer::Closed()
{
    if (state_ != State::More)
        return state_;
    // Only a body read until close ends well on a close. A Content-Length body cut at 40 of 100
    // bytes fails as cut short.
    if (part_ == Part::Body && framing_ == Framing::UntilClose) {
        state_ = State::Done;
        return state_;
    }
    return Fail(started_ ? "the answer was cut short" : "the connection was closed without an answer");
}
