#pragma once
// The log file of one logging session. Unlike the plain operations of
// LogFile.h it remembers which file it created (device and inode) and which
// block start it last wrote into the current record, and before every write
// it checks that the file at the path is still that file and still holds
// that record. A log deleted, shortened or replaced by another program is
// never written into: ELogReplaced is raised instead, and nothing is written.
//
// Every rewrite of the current record goes first to the log's sidecar
// (RecordSidecar.h), so that a crash cannot tear the record; a session that
// starts on a log completes a rewrite that a crash cut short.
//
// A session holds its log's lock (LogLock.h) from Create or Continue until
// Close, or until it ends: a log another session holds is refused with
// ELogBusy before anything is written.
#include "Errors.h"
#include "LogBlock.h"
#include "LogFragment.h"
#include "LogLock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

class ELogReplaced : public HarvixError {
public:
    explicit ELogReplaced(const QString& path);
};

class SessionLog {
public:
    // Creates the file, or empties an existing one, and writes `block` as
    // record 0, which becomes the current record. A session held before by
    // this object ends first.
    void Create(const QString& path, const TLogBlock& block);
    // Goes on with an existing log: `block` is appended behind its records
    // and becomes the current record; earlier records are never touched. A
    // missing file is created. A log that ends in a fragment of a record is
    // mended first (LogFragment.h), and a record's rewrite cut short by a
    // crash completed; a file that is no log raises ENotALog, and is left as
    // it is.
    void Continue(const QString& path, const TLogBlock& block);
    // Asked before Continue completes a cut rewrite of record `index` from
    // `current` to `repaired`: a reason to leave the record as it is (it
    // would change what the log's seal holds), or empty to go on.
    using RepairGuard =
        std::function<QString(qint64 index, const QByteArray& current, const QByteArray& repaired)>;
    void SetRepairGuard(RepairGuard guard) { repairGuard_ = std::move(guard); }
    // Writes `block` behind the file's whole records; it becomes the current
    // record. A write that fails leaves no part of it in the file. When the bytes are in the file but could not be synced, the
    // record still counts as appended (Index() moves) and the error is raised:
    // a retry must not append a second record.
    void Append(const TLogBlock& block);
    // Rewrites the current record: the sidecar first, synced, then the
    // record, synced.
    void Write(const TLogBlock& block);
    // Ends the session: the lock is released, and nothing more is written.
    void Close();

    const QString& Path() const { return path_; }
    // What the last Create or Continue mended before it went on, one text
    // each for the event journal.
    const QStringList& Repairs() const { return repairs_; }
    // The current record's index; -1 before the first Create.
    int Index() const { return index_; }

private:
    class Checked;
    // Opens the log at `path` for writing (made when missing) and takes its
    // lock, after ending this object's earlier session.
    const PosixFile& OpenLocked(const QString& path);
    // Remembers the record just written as the session's current one.
    void Started(const QString& path, const PosixFile& file, int index, const TLogBlock& block);
    // Writes `record` at `size`, the end of the whole records, or nothing.
    static void AppendWhole(const PosixFile& file, const QByteArray& record, qint64 size);

    RepairGuard repairGuard_;
    LogLock lock_;
    QStringList repairs_;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int index_ = -1;
    // The block start that the current record holds on disk, as last written.
    TDateTime writtenStart_ = 0;
};
