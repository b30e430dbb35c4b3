/*
 * Builds the whole file in memory as a little-endian TIFF: an 8-byte header, the JPEG preview, the
 * raw mosaic, the first directory and then the raw one. The helpers in `detail` turn values into
 * tagged entries, and `directory` lays a list of them out for one fixed file offset. Offsets are
 * absolute, so `make` has to know the size of each block before it writes the entries that point
 * past it.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <algorithm>

// A small but real DNG, written the way cameras and converters lay one out: the first directory holds a JPEG
// preview, a sub-directory the 16-bit Bayer mosaic. Enough for LibRaw to open the file and find the preview.
namespace DngFixture {

namespace detail {

enum Type : quint16 { byte = 1, ascii = 2, shortType = 3, longType = 4, srational = 10 };

// One tagged value before it is placed: `count` is in units of `type`, not bytes, and `directory`
// decides from the size of `data` whether it goes into the table or behind it.
struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data; // little-endian values
};

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline Entry shorts(quint16 tag, const QList<quint16> &values)
{
    QByteArray data;
    for (quint16 v : values)
        data += le16(v);
    // Three shorts such as {8, 8, 8} give a count of 3 and 6 bytes of data.
    return {tag, shortType, quint32(values.size()), data};
}

inline Entry longs(quint16 tag, const QList<quint32> &values)
{
    QByteArray data;
    for (quint32 v : values)
        data += le32(v);
    return {tag, longType, quint32(values.size()), data};
}

inline Entry text(quint16 tag, const QByteArray &value)
{
    // The count includes the closing NUL: "Orvel" is stored as 6 bytes.
    return {tag, ascii, quint32(value.size() + 1), value + '\0'};
}

inline Entry bytes(quint16 tag, const QByteArray &value)
{
    return {tag, byte, quint32(value.size()), value};
}

inline Entry srationals(quint16 tag, const QList<std::pair<qint32, qint32>> &values)
{
    QByteArray data;
    // A pair counts as one value of 8 bytes, so nine pairs give count 9 and 72 bytes. The cast
    // keeps the bits of a negative number.
    for (const auto &[n, d] : values)
        data += le32(quint32(n)) + le32(quint32(d));
    return {tag, srational, quint32(values.size()), data};
}

// One directory at `offset` with its out-of-line values after it.
inline QByteArray directory(QList<Entry> entries, quint32 offset)
{
    // TIFF wants the entries of a directory in ascending order of tag.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    const quint32 tableSize = 2 + 12 * quint32(entries.size()) + 4;
    QByteArray table = le16(quint16(entries.size()));
    QByteArray overflow;
    for (const Entry &entry : entries) {
        table += le16(entry.tag) + le16(entry.type) + le32(entry.count);
        // Up to 4 bytes sit in the entry itself, padded at the end; anything longer is replaced by
        // its offset in the file.
        if (entry.data.size() <= 4) {
            table += entry.data + QByteArray(4 - entry.data.size(), '\0');
        } else {
            // With 18 entries the table takes 2 + 216 + 4 = 222 bytes, so the first long value
            // lands at `offset` + 222. Padding each value to an even length keeps the next one on
            // an even offset, provided `offset` is even.
            table += le32(offset + tableSize + quint32(overflow.size()));
            overflow += entry.data;
            if (overflow.size() % 2)
                overflow += '\0';
        }
    }
    // No directory follows in the chain; the raw one is reached through tag 330 of the first.
    table += le32(0);
    return table + overflow;
}

} // namespace detail

// A DNG with a `previewWidth` × `previewHeight` JPEG preview and the given orientation (1 upright, 6 turned right).
inline QByteArray make(const QImage &preview, quint16 orientation = 1)
{
    using namespace detail;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "JPEG", 85);
    // Keeps the mosaic and what follows it on even offsets. The extra byte is counted in the
    // preview's length under tag 279.
    if (jpeg.size() % 2)
        jpeg += '\0';
    constexpr quint32 rawWidth = 64;
    constexpr quint32 rawHeight = 48;
    QByteArray mosaic;
    for (quint32 y = 0; y < rawHeight; ++y) {
        for (quint32 x = 0; x < rawWidth; ++x)
            mosaic += le16(quint16((x * 997 + y * 131) % 4096));
    }
    const quint32 jpegOffset = 8;
    const quint32 rawOffset = jpegOffset + quint32(jpeg.size());
    const quint32 firstDirectory = rawOffset + quint32(mosaic.size());

    QList<Entry> raw{longs(254, {0}),
                     longs(256, {rawWidth}),
                     longs(257, {rawHeight}),
                     shorts(258, {16}),
                     shorts(259, {1}),
                     shorts(262, {32803}),
                     longs(273, {rawOffset}),
                     shorts(277, {1}),
                     longs(278, {rawHeight}),
                     longs(279, {quint32(mosaic.size())}),
                     shorts(33421, {2, 2}),
                     bytes(33422, QByteArray("\x00\x01\x01\x02", 4))};
    // A function of the raw directory's offset, because that offset depends on the size of this
    // very directory.
    auto first = [&](quint32 subDirectory) {
        return QList<Entry>{longs(254, {1}),
                            longs(256, {quint32(preview.width())}),
                            longs(257, {quint32(preview.height())}),
                            shorts(258, {8, 8, 8}),
                            shorts(259, {7}),
                            shorts(262, {6}),
                            text(271, "Orvel"),
                            text(272, "Test Camera"),
                            longs(273, {jpegOffset}),
                            shorts(274, {orientation}),
                            shorts(277, {3}),
                            longs(278, {quint32(preview.height())}),
                            longs(279, {quint32(jpeg.size())}),
                            longs(330, {subDirectory}),
                            bytes(50706, QByteArray("\x01\x04\x00\x00", 4)),
                            text(50708, "Orvel Test Camera"),
                            srationals(50721, {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}),
                            shorts(50778, {21})};
    };
    // Measured with a placeholder of 0: the offset fills 4 bytes in its entry whatever its value,
    // so the real directory comes out the same size.
    const quint32 firstSize = quint32(directory(first(0), firstDirectory).size());
    const quint32 rawDirectory = firstDirectory + firstSize + (firstSize % 2);
    QByteArray file = QByteArray("II") + le16(42) + le32(firstDirectory);
    file += jpeg + mosaic;
    file += directory(first(rawDirectory), firstDirectory);
    if (file.size() % 2)
        file += '\0';
    file += directory(raw, rawDirectory);
    return file;
}

} // namespace DngFixture
