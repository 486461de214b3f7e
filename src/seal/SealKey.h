#pragma once
// The key that signs a log's seal: an Ed25519 key pair kept in a file that
// only its owner can read. The file holds the 32-byte seed, from which both
// halves are derived, as one base64 line after a header line.
#include <QByteArray>
#include <QString>

#include <optional>

struct SealKeyPair {
    QByteArray publicKey;  // 32 bytes
    QByteArray secretKey;  // 64 bytes, as libsodium signs with it
};

// Where the key lives unless named: $STATE_DIRECTORY/seal.key under systemd
// (a service's own state folder), else $XDG_STATE_HOME/harvix/seal.key, else
// ~/.local/state/harvix/seal.key.
QString DefaultSealKeyPath();
// That folder: where a program keeps what it must find again at its next
// start.
QString DefaultStateFolder();

// Reads the key at `path`, or makes a new one there (mode 0600, its folder
// made 0700 when missing) when no file is there. A file that exists but is
// no key, is readable by others, or cannot be read or made: nothing, and the
// reason in `error`, naming the file.
// `made`, when given, says whether this call made the key.
std::optional<SealKeyPair> LoadOrCreateSealKey(const QString& path, QString& error, bool* made = nullptr);
// Reads an existing key only.
std::optional<SealKeyPair> LoadSealKey(const QString& path, QString& error);

// A public key as one base64 line (44 characters), and back; nothing for a
// text that is not 32 bytes in base64.
QString PublicKeyText(const QByteArray& publicKey);
std::optional<QByteArray> ParsePublicKey(const QString& text);
// The first characters of the base64 line, for a person to compare.
QString PublicKeyId(const QByteArray& publicKey);
