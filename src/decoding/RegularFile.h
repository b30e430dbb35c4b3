#pragma once

#include "platform/Descriptor.h"

#include <QString>

// A card file opened for reading the way every decoder opens it: read-only, non-blocking (a FIFO or device planted on
// a card must not stall the open) and only when it is a regular file. `procPath()` names the very file opened, for a
// library that insists on opening a path itself, so it cannot be swapped between our check and its open.
class RegularFile
{
public:
    explicit RegularFile(const QString &path);

    bool isOpen() const { return m_fd.valid(); }
    int fd() const { return m_fd.get(); }
    qint64 size() const { return m_size; }
    QByteArray procPath() const;

private:
    Descriptor m_fd;
    qint64 m_size = 0;
};
