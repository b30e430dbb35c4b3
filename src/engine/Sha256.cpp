/*
 * Keeps an OpenSSL digest context ready for SHA-256 from construction on, and readies it again
 * after each finish so one object can digest several inputs in turn.
 */
#include "engine/Sha256.h"

#include <QByteArray>

#include <openssl/evp.h>

void Sha256::Free::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
}

Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(const char *bytes, qint64 size)
{
    EVP_DigestUpdate(m_context.get(), bytes, size_t(size));
}

QString Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    // A finalized context must be initialised again before it takes more bytes.
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
    // The raw-data array only borrows the stack buffer; toHex makes the copy that outlives it.
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
