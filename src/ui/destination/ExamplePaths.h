#pragma once

#include "scanning/Clip.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppSettings;
class CameraStore;
class QVBoxLayout;

// Where two typical camera files (a video clip and a still from a fixed sample card) would be copied with the
// current templates, planned by the real planner with no disk looked at; or one line asking to fix the templates.
class ExamplePaths : public QWidget
{
    Q_OBJECT

public:
    struct Line
    {
        QString symbol; // by the sample's kind: "film", "photo", "waveform", "doc"
        QString path;   // the destination's name, "/", the planned path
        QString from;   // "from C0001.MP4"
        friend bool operator==(const Line &, const Line &) = default;
    };

    // The sample card's clip and still, 25 October 2026 at 14:30:05 local time and one minute later.
    static const QList<Clip> &samples();
    // The lines for these settings; none when either template has an error.
    static std::optional<QList<Line>> lines(const AppSettings &settings, const CameraStore &cameras);

    ExamplePaths(AppSettings &settings, CameraStore &cameras, QWidget *parent = nullptr);

    const std::optional<QList<Line>> &shown() const { return m_shown; }

private:
    void rebuild();

    AppSettings &m_settings;
    CameraStore &m_cameras;
    QVBoxLayout *m_column;
    std::optional<QList<Line>> m_shown;
};
