#pragma once
// The check of a seal's second-construction chains (SealStep.h) against the
// log: each checkpoint's step recomputed from the line before it, as that
// line says, and from the log's own records and minutes, on every core.
// When every step holds, the last line of each chain, whose signature the
// caller checks, proves every line and every byte before it.
#include "SealLine.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

struct NumberedCheckpoint {
    qint64 line = 0;
    SealCheckpoint checkpoint;
};

// One pass of the log against the checkpoints.
struct ChainResult {
    std::vector<QString> findings;
    std::set<qint64> differing;  // lines whose value the log does not give
    std::set<qint64> chainEnds;  // the last line of each chain
    qint64 sealedMinutes = 0;
};

// `lines`: second-construction lines, in the seal's order, each chain's
// lines together.
ChainResult CheckStepChains(const QString& logPath, const std::vector<NumberedCheckpoint>& lines);

// Whether checkpoint `c`, following `before` in its chain (none at a chain's
// start), holds for `record`, the bytes of the one record it is about (it
// closes that record alone, or seals minutes of it and closes none);
// nothing when it is about other records as well.
std::optional<bool> CheckpointHoldsFor(const SealCheckpoint& c, const SealCheckpoint* before, const char* record);

// Why rewriting record `index` of the log whose seal is at `sealPath` from
// `current` to `repaired` would change what the seal holds; empty when it
// changes nothing sealed (or the seal cannot be read).
QString SealedContentChange(const QString& sealPath, qint64 index, const QByteArray& current,
                            const QByteArray& repaired);
