#pragma once
// The event journal's file: what happened to the link, the logging and the
// alarms, one line per event (JournalLine.h), appended and synced at once so
// that it outlives the program. Every journal write of a program goes through
// one EventJournal, which reports its failures.
#include "DateTime.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class EventJournal {
public:
    // $XDG_STATE_HOME/harvix/events.log, ~/.local/state/harvix/events.log
    // when XDG_STATE_HOME is unset or not absolute.
    static QString DefaultPath();

    explicit EventJournal(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }

    // Appends one event (the folder is made when missing), its chain field
    // following from the journal's last line as the file holds it at that
    // moment, so a program started again, or another program that wrote in
    // between, is chained to. The journal is
    // opened like a log: without blocking, and only when it is a regular
    // file (a FIFO at its path must not hold the program). A line that could
    // only be written in part is cut back off, so the next line never starts
    // inside it; it is lost, and counted. False, with LastError() set, when
    // the line is not in the journal; the program goes on.
    bool Write(TDateTime localTime, const QString& word, const QString& text);
    // The same, with the text made from the field of the line it follows
    // (a signed checkpoint of the chain, JournalSeal.h).
    bool WriteFollowing(TDateTime localTime, const QString& word,
                        const std::function<QString(QByteArrayView previousField)>& text);
    const QString& LastError() const { return lastError_; }
    // Lines that could not be written, since the start.
    qint64 LostLines() const { return lostLines_; }

    // Told of a failure the first time it happens, and again only after a
    // write has succeeded in between: a journal on a full disk is said once,
    // not once a minute.
    void OnFailure(std::function<void(const QString& message)> listener) { onFailure_ = std::move(listener); }

private:
    bool Fail(const QString& message);

    QString path_;
    QString lastError_;
    qint64 lostLines_ = 0;
    std::function<void(const QString&)> onFailure_;
};
