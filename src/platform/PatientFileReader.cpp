/*
 * Reads with pread at an offset of its own, so the descriptor's position is neither used nor
 * moved. After a failure the same offset is asked for in smaller pieces, and the size that worked
 * is kept for the next calls until the offset has passed the failed request. Once a stretch is
 * given up, further reads return 0.
 */
#include "platform/PatientFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

PatientFileReader::PatientFileReader(int fd, Patience patience) : m_fd(fd), m_patience(patience) {}

qsizetype PatientFileReader::toBoundary(qsizetype piece, qsizetype size) const
{
    // At offset 5000 with a piece of 4096 this gives 4096 - 904 = 3192, so the read ends at 8192
    // and later ones start aligned.
    return std::min(size, qsizetype(piece - m_offset % piece));
}

qsizetype PatientFileReader::read(char *into, qsizetype size)
{
    if (failed() || size <= 0)
        return 0;
    if (m_offset >= m_carefulUntil)
        m_carefulPiece = 0;
    // 0 stands for the request as the caller made it.
    const qsizetype pieces[] = {0, m_patience.page, m_patience.sector};
    const auto first = std::find(std::begin(pieces), std::end(pieces), m_carefulPiece);
    int code = 0;
    for (auto piece = first == std::end(pieces) ? std::begin(pieces) : first; piece != std::end(pieces); ++piece) {
        const qsizetype wanted = *piece == 0 ? size : toBoundary(*piece, size);
        // The request as made is asked once: a failure of it says only that something in it failed.
        const int tries = *piece == 0 ? 1 : std::max(1, m_patience.tries);
        for (int attempt = 0; attempt < tries; ++attempt) {
            ssize_t n;
            do
                n = ::pread(m_fd, into, size_t(wanted), off_t(m_offset));
            while (n < 0 && errno == EINTR);
            if (n >= 0) {
                m_offset += n;
                m_carefulPiece = *piece;
                return qsizetype(n);
            }
            code = errno;
            ++m_askedAgain;
        }
        if (*piece == 0)
            m_carefulUntil = std::max(m_carefulUntil, m_offset + size);
    }
    // With the default three tries, a request that fails whole, by page and by sector makes seven
    // failures, six of them asked again.
    --m_askedAgain; // the last failure was not asked again
    m_failedCode = code;
    return 0;
}

QString PatientFileReader::failure() const
{
    if (!failed())
        return QString();
    char buffer[256];
    return QStringLiteral("it couldn’t be read past byte ") + QString::number(m_offset) + QStringLiteral(": ")
        + QString::fromLocal8Bit(::strerror_r(m_failedCode, buffer, sizeof buffer));
}
