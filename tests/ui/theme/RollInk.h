#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

// What two values of a rolling figure draw, frame by frame, told apart by drawing the same roll three times: with
// only the leaving value visible, with only the coming one, and with neither (the ground). A pixel is a value's ink
// where its picture differs clearly from the ground's; a frame where one pixel is ink of both shows two values over
// each other.
class RollInk
{
public:
    static constexpr int inkDifference = 40; // on any channel, out of 255: well past antialiasing and rounding

    void add(int frame, const QImage &leaving, const QImage &coming, const QImage &ground)
    {
        const QImage a = leaving.convertToFormat(QImage::Format_ARGB32);
        const QImage b = coming.convertToFormat(QImage::Format_ARGB32);
        const QImage g = ground.convertToFormat(QImage::Format_ARGB32);
        int shared = 0;
        const int width = std::min({a.width(), b.width(), g.width()});
        const int height = std::min({a.height(), b.height(), g.height()});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inA = differs(a.pixel(x, y), g.pixel(x, y));
                const bool inB = differs(b.pixel(x, y), g.pixel(x, y));
                m_leavingSeen = m_leavingSeen || inA;
                m_comingSeen = m_comingSeen || inB;
                shared += inA && inB ? 1 : 0;
            }
        if (shared > 0) {
            ++m_sharedFrames;
            if (m_first < 0)
                m_first = frame;
            m_last = frame;
            m_worst = std::max(m_worst, shared);
        }
    }

    bool bothSeen() const { return m_leavingSeen && m_comingSeen; }
    int sharedFrames() const { return m_sharedFrames; }
    std::string describe() const
    {
        if (m_sharedFrames == 0)
            return "no frame drew both values";
        return QStringLiteral("both values drawn in the same pixels in %1 frames (from frame %2 to %3), at worst %4 pixels")
            .arg(m_sharedFrames)
            .arg(m_first)
            .arg(m_last)
            .arg(m_worst)
            .toStdString();
    }

private:
    static bool differs(QRgb p, QRgb q)
    {
        return std::abs(qRed(p) - qRed(q)) > inkDifference || std::abs(qGreen(p) - qGreen(q)) > inkDifference
               || std::abs(qBlue(p) - qBlue(q)) > inkDifference || std::abs(qAlpha(p) - qAlpha(q)) > inkDifference;
    }

    bool m_leavingSeen = false;
    bool m_comingSeen = false;
    int m_sharedFrames = 0;
    int m_first = -1;
    int m_last = -1;
    int m_worst = 0;
};
