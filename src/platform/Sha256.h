#pragma once

#include "platform/Expected.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

// SHA-256 through OpenSSL's libcrypto, fed in pieces.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;

    void update(const char *bytes, qint64 size);
    // The digest of everything fed since the start as 64 lower-case hexadecimal digits, the form the ledger stores;
    // then starts afresh.
    QString finish();

    // The digest text of a whole file, read from the start to its end.
    [[nodiscard]] static Expected<QString> ofFile(const QString &path);

private:
    struct Free
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};
