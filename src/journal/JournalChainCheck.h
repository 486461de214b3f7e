#pragma once
// Follows an event journal's chain (JournalChain.h) line by line and says
// where it breaks: the first line that does not follow from the line before
// it, with what that looks like, and every stretch of lines without a field
// behind chained ones. Lines before the first chained line are a journal of
// an earlier version, counted and no finding.
//
// What the chain cannot show: lines cut off the journal's end, and a line
// whose field was computed anew by whoever changed it (then the line after
// it breaks). A changed line and a line taken out before it leave the same
// trace, and are named together.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

enum class ChainFault {
    EditedOrRemovedBefore,  // the line does not follow; the next follows from it
    Inserted,               // the line does not follow, and the next follows from the one before it
    Reordered,              // the line and the next follow from each other swapped
    Unchained,              // lines without a field behind chained lines
    Overlong,               // a line longer than any the programs write, not read
};

struct ChainFinding {
    ChainFault fault;
    qint64 firstLine = 0;  // from 1
    qint64 lastLine = 0;   // the same line for a single one
};

// One line of text naming the lines and what they look like.
QString ChainFindingText(const ChainFinding& finding);

class JournalChainCheck {
public:
    explicit JournalChainCheck(std::function<void(const ChainFinding&)> onFinding)
        : onFinding_(std::move(onFinding)) {}

    // The journal's lines in order, without their line feeds.
    void Add(QByteArrayView line);
    // A line the reader skipped for its length: counted and named.
    void SkipOverlong();
    // After the last line.
    void Finish();

    qint64 Lines() const { return line_; }
    qint64 ChainedLines() const { return chained_; }
    // Lines without a field before the first chained line.
    qint64 LinesBeforeChain() const { return beforeChain_; }
    qint64 Findings() const { return findings_; }

private:
    // A line that did not follow, judged when the line after it is known.
    struct Suspect {
        qint64 line;
        QByteArray from;  // the field it should have followed from
        QByteArray body;
        QByteArray field;
    };
    void Judge(const Suspect& suspect, QByteArrayView nextBody, QByteArrayView nextField);
    void CloseUnchainedRun(qint64 lastLine);
    void Report(ChainFault fault, qint64 first, qint64 last);

    std::function<void(const ChainFinding&)> onFinding_;
    qint64 line_ = 0;
    qint64 chained_ = 0;
    qint64 beforeChain_ = 0;
    qint64 findings_ = 0;
    QByteArray previous_;  // the field the next line follows from; the start when empty
    qint64 unchainedFrom_ = 0;       // first line of an open stretch without fields
    QByteArray fieldBeforeUnchained_;  // the field before that stretch
    bool breakSeen_ = false;
    std::optional<Suspect> suspect_;
};

// Runs `check` over every line of the journal at `path`, as hvx events
// --verify does: a line the reader skipped for its length is counted where
// it stood. Each line goes to `alsoEach` too, when given (the signed lines'
// check). Finish() is the caller's. Raises the reader's file errors.
void CheckJournalFile(const QString& path, JournalChainCheck& check,
                      const std::function<void(QByteArrayView line)>& alsoEach = {});
