/*
 * Hashes a file with libsodium's streaming SHA-256 in 64 KiB reads and returns the lower-case hex
 * digest, or nothing when the file cannot be opened or read.
 */
#include "FileDigest.h"

#include "Sodium.h"

#include <QFile>
#include <sodium.h>

std::optional<QByteArray> FileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    EnsureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray chunk;
    while (!(chunk = file.read(1 << 16)).isEmpty())
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()), chunk.size());
    // An empty read ends the loop on an error as well as at end of file, so only this check keeps
    // a hash of part of the file from being returned.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest.toHex();
}
