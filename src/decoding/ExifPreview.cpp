/*
 * Finds the JPEG thumbnail inside a JPEG file's Exif block and turns decoded pictures by their
 * Exif orientation. The path is a chain of lookups: marker segments lead to the TIFF bytes, the
 * TIFF header to the first directory, and that directory's link to the second, whose tags place
 * the thumbnail. Offsets inside the block count from its TIFF header, so the result is shifted
 * back to count from the start of the bytes given. The byte order must be read before any other
 * number, as every multi-byte read depends on it.
 */
#include "decoding/ExifPreview.h"

#include <QTransform>

namespace ExifPreview {

namespace {

// Reads the TIFF structure inside the Exif block, in the block's byte order, never past its end.
class Tiff
{
public:
    explicit Tiff(QByteArrayView bytes) : m_bytes(bytes) {}

    bool readOrder()
    {
        if (m_bytes.size() < 8)
            return false;
        if (m_bytes.startsWith("II"))
            m_little = true;
        else if (m_bytes.startsWith("MM"))
            m_little = false;
        else
            return false;
        // Read in the order just set, so a mark that disagrees with the numbers after it fails
        // here.
        return u16(2) == 42;
    }
    bool fits(qsizetype offset, qsizetype length) const
    {
        // Compares against the bytes left instead of adding offset and length, so the sum cannot
        // overflow. With 100 bytes, offset 98 and length 4, 4 is more than the 2 left and is
        // refused.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    std::optional<quint32> u32(qsizetype at) const
    {
        if (!fits(at, 4))
            return std::nullopt;
        // The step through quint8 matters where char is signed: 0xff would otherwise widen to
        // 0xffffffff and swamp the other bytes.
        const auto b = [&](int i) { return quint32(quint8(m_bytes[at + i])); };
        return m_little ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24 : b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24;
    }
    std::optional<quint16> u16(qsizetype at) const
    {
        if (!fits(at, 2))
            return std::nullopt;
        const auto b = [&](int i) { return quint16(quint8(m_bytes[at + i])); };
        return quint16(m_little ? b(0) | b(1) << 8 : b(1) | b(0) << 8);
    }
    // The value of an entry of type SHORT or LONG with a count of 1, which sits in the entry itself.
    std::optional<quint32> value(qsizetype entry) const
    {
        const std::optional<quint16> type = u16(entry + 2);
        const std::optional<quint32> count = u32(entry + 4);
        // An unreadable count is an empty optional, which also compares unequal to 1.
        if (!type || count != 1u)
            return std::nullopt;
        // A SHORT fills just the first two bytes of the value field; read as four big-endian
        // bytes, 6 would become 0x00060000.
        if (*type == 3)
            return u16(entry + 8);
        if (*type == 4)
            return u32(entry + 8);
        return std::nullopt;
    }

    struct Directory
    {
        qsizetype entries = 0; // where the first entry starts
        int count = 0;
        std::optional<quint32> next;
    };
    std::optional<Directory> directory(quint32 offset) const
    {
        const std::optional<quint16> count = u16(offset);
        // Requires the whole table and the four-byte link after it. Two entries at offset 8 start
        // at 10 and take 24 bytes, so the link is at 34 and the directory ends at 38.
        if (!count || !fits(qsizetype(offset) + 2, qsizetype(*count) * 12 + 4))
            return std::nullopt;
        Directory found;
        found.entries = qsizetype(offset) + 2;
        found.count = *count;
        found.next = u32(found.entries + qsizetype(*count) * 12);
        return found;
    }
    std::optional<quint32> tag(const Directory &directory, quint16 wanted) const
    {
        for (int i = 0; i < directory.count; ++i) {
            const qsizetype entry = directory.entries + qsizetype(i) * 12;
            // The first entry with the tag decides, even when its value turns out unusable.
            if (u16(entry) == wanted)
                return value(entry);
        }
        return std::nullopt;
    }

private:
    QByteArrayView m_bytes;
    bool m_little = true;
};

// The Exif block's TIFF bytes and where they start in `head`; none when the file has no Exif block whole in `head`.
std::optional<std::pair<qsizetype, qsizetype>> exifBlock(QByteArrayView head)
{
    if (head.size() < 4 || quint8(head[0]) != 0xff || quint8(head[1]) != 0xd8)
        return std::nullopt;
    qsizetype at = 2;
    while (at + 4 <= head.size()) {
        if (quint8(head[at]) != 0xff)
            return std::nullopt;
        const quint8 marker = quint8(head[at + 1]);
        // Padding before a marker.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // The image data begins: the Exif block, if any, came before it.
        if (marker == 0xda || marker == 0xd9)
            return std::nullopt;
        // Big-endian whatever the TIFF order, and counting its own two bytes but not the marker;
        // below 2 the body length would be negative.
        const qsizetype length = qsizetype(quint8(head[at + 2])) << 8 | quint8(head[at + 3]);
        if (length < 2)
            return std::nullopt;
        const qsizetype body = at + 4;
        const qsizetype bodyLength = length - 2;
        // Other data can use this marker too, so a segment without the signature is stepped over.
        // The explicit 6 keeps the two zero bytes in the comparison.
        if (marker == 0xe1 && bodyLength >= 6 && body + 6 <= head.size()
            && head.sliced(body, 6) == QByteArrayView("Exif\0\0", 6))
            return body + bodyLength <= head.size()
                       ? std::optional(std::pair(body + 6, bodyLength - 6))
                       : std::nullopt;
        at = body + bodyLength;
    }
    return std::nullopt;
}

} // namespace

std::optional<Found> find(QByteArrayView head)
{
    const auto block = exifBlock(head);
    if (!block)
        return std::nullopt;
    Tiff reader(head.sliced(block->first, block->second));
    if (!reader.readOrder())
        return std::nullopt;
    const std::optional<quint32> first = reader.u32(4);
    const auto zeroth = first ? reader.directory(*first) : std::nullopt;
    // A zero link means there is no second directory, hence no thumbnail.
    if (!zeroth || !zeroth->next || *zeroth->next == 0)
        return std::nullopt;
    const auto firstDirectory = reader.directory(*zeroth->next);
    if (!firstDirectory)
        return std::nullopt;
    const std::optional<quint32> offset = reader.tag(*firstDirectory, 0x0201);
    const std::optional<quint32> length = reader.tag(*firstDirectory, 0x0202);
    // The minimum length also guarantees that the two start bytes read below exist.
    if (!offset || !length || *length < 4 || !reader.fits(*offset, *length))
        return std::nullopt;
    const QByteArrayView jpeg = head.sliced(block->first + *offset, *length);
    if (quint8(jpeg[0]) != 0xff || quint8(jpeg[1]) != 0xd8)
        return std::nullopt;
    Found found;
    found.offset = block->first + *offset;
    found.length = *length;
    // Taken from the first directory, which describes the photo itself; a missing or out-of-range
    // value leaves the default of 1.
    const std::optional<quint32> orientation = reader.tag(*zeroth, 0x0112);
    if (orientation && *orientation >= 1 && *orientation <= 8)
        found.orientation = int(*orientation);
    return found;
}

QImage oriented(QImage image, int orientation)
{
    // As the Exif orientations are commonly read: mirrored left to right and/or top to bottom, then turned a quarter
    // clockwise.
    struct Turn
    {
        bool mirror;
        bool flip;
        bool quarter;
    };
    // Indexed directly by orientation, with row 0 as filler. Orientation 8 mirrors both ways, a
    // half turn, then adds a quarter: 270 degrees clockwise.
    static constexpr Turn turns[9] = {{false, false, false}, {false, false, false}, {true, false, false},
                                      {true, true, false},   {false, true, false},  {false, true, true},
                                      {false, false, true},  {true, false, true},   {true, true, true}};
    if (orientation < 1 || orientation > 8)
        return image;
    const Turn turn = turns[orientation];
    if (turn.mirror || turn.flip)
        image = std::move(image).mirrored(turn.mirror, turn.flip);
    // Has to follow the mirroring: the table assumes that order, and swapping the steps would
    // exchange the results of 5 and 7.
    if (turn.quarter)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace ExifPreview
