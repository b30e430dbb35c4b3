/*
 * Builds copy errors and turns each into one sentence for the user. Most kinds have fixed wording
 * around the name; a failed file operation is put together from its step, its name and the
 * system's message for its errno.
 */
#include "engine/CopierError.h"

#include <cstring>

namespace {

QString systemMessage(int code)
{
    char buffer[256];
    // The GNU form may return a static text instead of filling the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace

CopierError CopierError::fileFailure(const QString &name, const QString &step, int code)
{
    // The step lands in `detail`, which description() puts straight after "Couldn’t", so it must
    // be a bare verb phrase such as "open" or "read back".
    return CopierError{fileOperation, name, code, step};
}

QString CopierError::description() const
{
    switch (kind) {
    case destinationExists:
        return name + QStringLiteral(" already exists — not overwriting it.");
    case couldNotCreate:
        return QStringLiteral("Couldn’t create ") + name + QStringLiteral(" in the destination.");
    case checksumMismatch:
        return QStringLiteral("Checksum mismatch for ") + name + QStringLiteral(". The copy was deleted.");
    case cancelled:
        return QStringLiteral("The copy was cancelled.");
    case sourceChanged:
        return name + QStringLiteral(" changed while it was being copied.");
    case destinationGone:
        return QStringLiteral("The destination ") + name + QStringLiteral(" is no longer available, so the offload stopped.");
    // The detail is already a whole sentence, so nothing is added.
    case notJournalled:
        return detail;
    case notReached:
        return QStringLiteral("Not copied to ") + name + QStringLiteral(", because the offload stopped before it.");
    case cardRemoved:
        return QStringLiteral("The card was removed before this file was copied.");
    case fileOperation:
        break;
    }
    // For example: "Couldn’t write A001.MOV.orvel-partial: No space left on device."
    QString sentence = QStringLiteral("Couldn’t ") + detail + u' ' + name;
    // With code 0 there is no system message, and the sentence ends after the name: "Couldn’t open
    // A001.MOV."
    if (code != 0)
        sentence += QStringLiteral(": ") + systemMessage(code);
    return sentence + u'.';
}
