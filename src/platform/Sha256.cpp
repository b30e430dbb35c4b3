/*
 * Computes SHA-256 digests with an OpenSSL context that the object owns. The constructor starts a
 * digest, update() feeds it, and finish() closes it and starts the next, so one object can serve
 * several inputs in turn. ofFile() runs the same sequence over a file in pieces of 4 MiB, so
 * memory use does not grow with the file.
 */
#include "platform/Sha256.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

void Sha256::Free::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;
// A moved-from object has no context left and must be assigned to before it is fed again.
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::update(const char *bytes, qint64 size)
{
    EVP_DigestUpdate(m_context.get(), bytes, size_t(size));
}

QString Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    // A finalised context takes no more input until it is initialised again.
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

Expected<QString> Sha256::ofFile(const QString &path)
{
    const auto failed = [&path](int code) {
        return Failure{QStringLiteral("Couldn’t read ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(code)) + u'.'};
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256 hasher;
    constexpr qint64 chunk = 4 * 1024 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(chunk));
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close() may overwrite errno.
            const int code = errno;
            ::close(fd);
            return failed(code);
        }
        if (n == 0)
            break;
        hasher.update(buffer.get(), n);
    }
    ::close(fd);
    return Expected{hasher.finish()};
}
