/*
 * Replays recorded file operations over the initial files to build what a crash could leave on
 * disk. After applies every operation up to an index in full. ForEachImage keeps a durable copy
 * that only a Sync updates, and at each Write splits every unsynced operation into pieces: one per
 * 512-byte sector of a write, one per cut. For each subset of pieces that Choices picks, it
 * applies them to a fresh copy and passes the result to the callback.
 */
#include "CrashDisk.h"

#include <algorithm>

namespace {

void Apply(QByteArray& file, const FileOp& op)
{
    // A cut sets the file's length to op.size, and a Sync returns below without any change.
    if (op.kind == FileOp::Kind::Cut) {
        file.resize(op.size);
        return;
    }
    if (op.kind != FileOp::Kind::Write)
        return;
    const qint64 end = op.offset + op.bytes.size();
    // A write past the end pads with zero bytes first: a 100-byte file given 50 bytes at offset
    // 200 gains 150 zeros, then takes bytes 200 to 249.
    if (file.size() < end)
        file.append(QByteArray(end - file.size(), '\0'));
    std::copy(op.bytes.begin(), op.bytes.end(), file.begin() + op.offset);
}

// The write's bytes within one sector of the file.
void ApplySector(QByteArray& file, const FileOp& op, qint64 sector)
{
    // Clips the write to one sector: 100 bytes at offset 500, in sector 1, give from 512 and to
    // 600, so op.bytes 12 to 99 are copied.
    const qint64 from = std::max(op.offset, sector * kSectorSize);
    const qint64 to = std::min(op.offset + op.bytes.size(), (sector + 1) * kSectorSize);
    if (file.size() < to)
        file.append(QByteArray(to - file.size(), '\0'));
    std::copy(op.bytes.begin() + (from - op.offset), op.bytes.begin() + (to - op.offset), file.begin() + from);
}

std::vector<std::vector<bool>> Choices(size_t pieces, const std::vector<PendingPiece>& list, size_t crashAt,
                                       const CrashCombinations& how)
{
    std::vector<std::vector<bool>> out;
    // One vector per bitmask, bit i telling whether piece i is written, so 3 pieces give 8
    // combinations.
    if (pieces <= static_cast<size_t>(how.exhaustiveUpTo)) {
        for (unsigned long mask = 0; mask < (1ul << pieces); ++mask) {
            std::vector<bool> w(pieces);
            for (size_t i = 0; i < pieces; ++i)
                w[i] = (mask >> i) & 1;
            out.push_back(w);
        }
        return out;
    }
    // Earlier pending pieces all written; the write in progress cut.
    size_t first = 0;
    // Pieces are sorted by operation and crashAt is the latest pending one, so its pieces run from
    // first to the end.
    while (first < pieces && list[first].op != crashAt)
        ++first;
    const size_t own = pieces - first;
    // With own 4 this gives heads 0000, 1000, 1100, 1110, 1111 and tails 0001, 0011, 0111; at k of
    // 0 and own, head equals tail and is kept once.
    for (size_t k = 0; k <= own; ++k) {
        std::vector<bool> head(pieces, true), tail(pieces, true);
        for (size_t i = 0; i < own; ++i) {
            head[first + i] = i < k;
            tail[first + i] = i >= own - k;
        }
        out.push_back(head);
        if (k != 0 && k != own)
            out.push_back(tail);
    }
    for (size_t i = first; i < pieces; ++i) {
        std::vector<bool> w(pieces, true);
        w[i] = false;
        if (own > 2)
            out.push_back(w);
    }
    return out;
}

}  // namespace

DiskFiles CrashDisk::After(size_t last) const
{
    DiskFiles files = initial_;
    for (size_t i = 0; i <= last && i < ops_.size(); ++i)
        Apply(files[ops_[i].file], ops_[i]);
    return files;
}

long CrashDisk::ForEachImage(const CrashCombinations& how, const std::function<void(const CrashImage&)>& image) const
{
    long count = 0;
    DiskFiles durable = initial_;
    std::map<QString, std::vector<size_t>> pending;  // unsynced operations by file
    for (size_t at = 0; at < ops_.size(); ++at) {
        const FileOp& op = ops_[at];
        // A sync makes only its own file's pending operations durable, in order; other files'
        // operations stay pending.
        if (op.kind == FileOp::Kind::Sync) {
            for (const size_t i : pending[op.file])
                Apply(durable[op.file], ops_[i]);
            pending[op.file].clear();
            continue;
        }
        pending[op.file].push_back(at);
        // Cuts stay pending, but only a Write is a crash point.
        if (op.kind != FileOp::Kind::Write)
            continue;

        std::vector<PendingPiece> pieces;
        for (const auto& [file, list] : pending)
            for (const size_t i : list) {
                if (ops_[i].kind == FileOp::Kind::Cut) {
                    pieces.push_back({i, -1});
                    continue;
                }
                const qint64 firstSector = ops_[i].offset / kSectorSize;
                const qint64 lastSector = (ops_[i].offset + ops_[i].bytes.size() - 1) / kSectorSize;
                for (qint64 s = firstSector; s <= lastSector; ++s)
                    pieces.push_back({i, s});
            }
        // Pieces in the order they were made, the write in progress last.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const PendingPiece& a, const PendingPiece& b) { return a.op < b.op; });
        for (const std::vector<bool>& written : Choices(pieces.size(), pieces, at, how)) {
            CrashImage crash{at, op.step, written, durable};
            for (size_t p = 0; p < pieces.size(); ++p) {
                if (!written[p])
                    continue;
                const FileOp& piece = ops_[pieces[p].op];
                QByteArray& file = crash.files[piece.file];
                if (piece.kind == FileOp::Kind::Cut)
                    Apply(file, piece);
                else
                    ApplySector(file, piece, pieces[p].sector);
            }
            image(crash);
            ++count;
        }
    }
    return count;
}
