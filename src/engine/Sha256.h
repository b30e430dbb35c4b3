#pragma once

#include <QString>

#include <memory>

struct evp_md_ctx_st;

// A running SHA-256 digest of bytes fed in order.
class Sha256
{
public:
    Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;
    ~Sha256();

    void update(const char *bytes, qint64 size);
    // The digest text (64 lower-case hexadecimal digits) of everything fed since the start; starts afresh.
    QString finish();

private:
    struct Free
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};
