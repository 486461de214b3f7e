/*
 * Runs a SealVerifier over the log and returns its summary text, adding in parentheses the first
 * finding it reported. The second callback's messages are dropped.
 */
#include "SealStatusLine.h"

#include "SealVerifier.h"

QString SealStatusLine(const QString& logPath, const std::optional<QByteArray>& publicKey)
{
    QString first;
    SealVerifier verifier(
        [&](const QString& finding) {
            if (first.isEmpty())
                first = finding;
        },
        [](const QString&) {});
    const SealSummary summary = verifier.Verify(logPath, publicKey);
    return first.isEmpty() ? summary.Text() : summary.Text() + " (" + first + ")";
}
