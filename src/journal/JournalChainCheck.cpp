/*
 * Checks a journal's chain in a single forward pass: Add or SkipOverlong is called for each line
 * in file order, and Finish once after the last. A line whose field does not follow is held as a
 * suspect until the next line arrives, because telling an insertion from a swap or an edit needs
 * that next line. Only the first break is judged this way; stretches without fields and overlong
 * lines are still reported after it. Every finding goes through Report, which counts it and hands
 * it to the listener.
 */
#include "JournalChainCheck.h"

#include "JournalChain.h"
#include "JournalReader.h"

QString ChainFindingText(const ChainFinding& finding)
{
    const qint64 k = finding.firstLine;
    switch (finding.fault) {
    case ChainFault::EditedOrRemovedBefore:
        return QString("line %1 does not follow from the line before it: edited, or a line before it removed").arg(k);
    case ChainFault::Inserted:
        return QString("line %1 was put in: line %2 follows from the line before it").arg(k).arg(k + 1);
    case ChainFault::Reordered:
        return QString("lines %1 and %2 are out of order: they follow from each other swapped").arg(k).arg(k + 1);
    case ChainFault::Unchained:
        // One line or a range, depending on whether the stretch ended on the line where it began.
        return (finding.lastLine == k ? QString("line %1 has").arg(k)
                                      : QString("lines %1 to %2 have").arg(k).arg(finding.lastLine)) +
               " no chain field behind chained lines: added by hand or by an earlier version";
    case ChainFault::Overlong:
        return QString("line %1 is longer than any line the programs write; not read").arg(k);
    }
    return {};
}

void JournalChainCheck::Report(ChainFault fault, qint64 first, qint64 last)
{
    ++findings_;
    if (onFinding_)
        onFinding_({fault, first, last});
}

void JournalChainCheck::CloseUnchainedRun(qint64 lastLine)
{
    if (unchainedFrom_ > 0)
        Report(ChainFault::Unchained, unchainedFrom_, lastLine);
    unchainedFrom_ = 0;
}

void JournalChainCheck::Judge(const Suspect& suspect, QByteArrayView nextBody, QByteArrayView nextField)
{
    // Set once any suspect has been judged, so no later line becomes a suspect.
    breakSeen_ = true;
    using JournalChain::NextField;
    // The next line is tried from the field the suspect should have followed from. If it fits, the
    // suspect was put in; if the suspect also follows from the next line's field, the two were
    // swapped. An empty next field (end of journal or an overlong line) always gives
    // EditedOrRemovedBefore.
    const bool nextFollowsFromBefore = !nextField.isEmpty() && NextField(suspect.from, nextBody) == nextField;
    if (nextFollowsFromBefore && NextField(nextField, suspect.body) == suspect.field)
        Report(ChainFault::Reordered, suspect.line, suspect.line + 1);
    else if (nextFollowsFromBefore)
        Report(ChainFault::Inserted, suspect.line, suspect.line);
    else
        Report(ChainFault::EditedOrRemovedBefore, suspect.line, suspect.line);
}

void JournalChainCheck::Add(QByteArrayView line)
{
    ++line_;
    const JournalChain::SplitLine split = JournalChain::Split(line);
    if (suspect_) {
        Judge(*suspect_, split.body, split.field);
        suspect_.reset();
    }
    if (split.field.isEmpty()) {
        // A line without a field before any chained line belongs to an older journal. After a
        // chained line it opens or extends an unchained stretch, which remembers the field before
        // it.
        if (chained_ == 0) {
            ++beforeChain_;
        } else if (unchainedFrom_ == 0) {
            unchainedFrom_ = line_;
            fieldBeforeUnchained_ = previous_;
        }
        // A writer chains from the start behind a line without a field.
        previous_.clear();
        return;
    }
    const QByteArray from = previous_.isEmpty() ? JournalChain::kStart : previous_;
    bool follows = JournalChain::NextField(from, split.body) == split.field;
    if (!follows && unchainedFrom_ > 0) {
        // Lines without a field put in by hand between chained lines: the
        // chain goes on past them, and they are said as such.
        const QByteArray before = fieldBeforeUnchained_.isEmpty() ? JournalChain::kStart : fieldBeforeUnchained_;
        follows = JournalChain::NextField(before, split.body) == split.field;
    }
    CloseUnchainedRun(line_ - 1);
    ++chained_;
    // previous_ takes even a suspect's own field, so a line after an edited line still follows and
    // only the edited line is named.
    if (!follows && !breakSeen_)
        suspect_ = Suspect{line_, from, split.body.toByteArray(), split.field.toByteArray()};
    previous_ = split.field.toByteArray();
}

void JournalChainCheck::SkipOverlong()
{
    // The chain is judged across it: the line after follows from the one
    // before when the long line was put in.
    ++line_;
    if (suspect_) {
        Judge(*suspect_, {}, {});
        suspect_.reset();
    }
    Report(ChainFault::Overlong, line_, line_);
}

void JournalChainCheck::Finish()
{
    if (suspect_) {
        Judge(*suspect_, {}, {});
        suspect_.reset();
    }
    CloseUnchainedRun(line_);
}

void CheckJournalFile(const QString& path, JournalChainCheck& check,
                      const std::function<void(QByteArrayView line)>& alsoEach)
{
    JournalReader journal(path);
    QByteArray line;
    qint64 overlong = 0;
    while (journal.Next(line)) {
        // The reader skips a long line before the line it returns.
        for (; overlong < journal.OverlongLines(); ++overlong)
            check.SkipOverlong();
        check.Add(line);
        if (alsoEach)
            alsoEach(line);
    }
    // An overlong line at the very end has no following line to be counted before.
    for (; overlong < journal.OverlongLines(); ++overlong)
        check.SkipOverlong();
}
