#pragma once

#include "engine/CopierError.h"

#include <QString>

#include <optional>

// What a copy or a read-back hash ends with: the digest text on success, else the reason the copy or the digest did
// not happen.
struct CopyResult
{
    QString digest; // 64 lower-case hexadecimal digits
    std::optional<CopierError> error;

    bool ok() const { return !error; }
    friend bool operator==(const CopyResult &, const CopyResult &) = default;
};
