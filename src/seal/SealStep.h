#pragma once
// The second construction of a log's seal: one chain step per checkpoint.
//   h(0) = 32 zero bytes (a chain's start)
//   h(k) = SHA-256("harvix seal 2" LF || h(k-1) || meta(k) || the records
//          checkpoint k closes, each as its 3648 bytes || the minutes it
//          seals in the record still being written, each as its 30 stored
//          bytes: the time's 8, the temperature slot's 11, the setpoint
//          slot's 11)
// where meta(k) is the checkpoint line's text up to " hash=" (SealLine.h):
// its counts, where it lies, the log's id and the incubator's name are
// chained with it. A closed record is sealed whole: every slot, filled or
// empty, its times, its extremes and its period, exactly as a reader finds
// them. No zone arithmetic: the stored bytes are hashed as they lie, and the
// zone is named once in the line.
#include "SealChain.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sodium.h>

class SealStep {
public:
    static constexpr int kMinuteBytes = 30;

    SealStep(const SealHash& previous, QByteArrayView meta);
    // A record the checkpoint closes: its kLogRecordSize bytes.
    void AddRecord(const char* record);
    // Minute `slot` of a record's bytes.
    void AddMinute(const char* record, int slot);
    SealHash Final();

private:
    crypto_hash_sha256_state state_;
};
