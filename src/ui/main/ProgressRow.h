#pragma once

#include "app/offload/ProgressFigures.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class ElidedLabel;
class OffloadBarModel;
class QLabel;
class QPushButton;
class RollingLabel;
class SymbolIcon;

// The offload bar's row while files are copied: copying or verifying, which file, and how far the whole offload has
// come in percent, files and bytes, with the time left and Cancel (also the Escape key). It redraws when the
// (already thinned out) progress changes and once a second so that the time left moves during a long file; each
// redraw touches only the texts that changed.
//
// The figures stand still between changes a reader can follow: progress comes about 30 times a second, but the
// percent, the file count and the bytes take a new value together, in one roll, and then rest for `figureRest`
// seconds after it has landed before they take the newest one. Each figure keeps its place: the numbers are set
// flush right in a box that only ever widens during a run and is wide enough from the start for the figures the run
// will reach, and the time left is set flush left in a box wide enough for its usual texts, so that "Less than a
// minute left" giving way to "About 2 min left" moves nothing beside it.
class ProgressRow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressRow(OffloadBarModel &model, QWidget *parent = nullptr);

    static constexpr int rowHeight = 41;
    static constexpr double figureRest = 1.0;

    // The clock the time left is worked out against; tests set their own.
    void setClock(std::function<QDateTime()> clock);
    const ProgressFigures &figures() const { return m_figures; }
    QString stageText() const;
    // What the row shows now (the figures of a snapshot that came during a rest appear when it ends).
    QString figuresText() const; // "42% · 3 of 10 · 1.2 GB of 3 GB · About 4 min left"
    QPushButton *cancelButton() const { return m_cancel; }
    SymbolIcon *stageIcon() const { return m_stageIcon; }
    ElidedLabel *fileLabel() const { return m_file; }
    QWidget *figuresGroup() const { return m_figuresGroup; }
    // The figures whose digits roll as they change: the percent, the file count and the bytes.
    QList<RollingLabel *> rollingFigures() const { return {m_percent, m_fileCount, m_bytes}; }
    // How many times the row's texts were actually rewritten: what a flood of progress costs the window.
    int redraws() const { return m_redraws; }

private:
    void refresh();
    void restyle();
    // Shows the newest figures' percent, count and bytes, rolling from the ones shown.
    bool showFigures(bool rolls);
    void reserveRoom();

    OffloadBarModel &m_model;
    ThemeWatcher m_theme;
    std::function<QDateTime()> m_clock;
    QTimer m_tick;
    ProgressFigures m_figures;
    ProgressFigures m_shownFigures;
    // Runs from 0 to 1 over a roll and the rest after it; figures that come meanwhile wait for its end.
    MotionValue m_beat;
    bool m_shown = false;
    int m_redraws = 0;

    SymbolIcon *m_stageIcon;
    QLabel *m_stage;
    ElidedLabel *m_file;
    QWidget *m_figuresGroup;
    RollingLabel *m_percent;
    RollingLabel *m_fileCount;
    RollingLabel *m_bytes;
    QLabel *m_timeLeft;
    QList<QLabel *> m_separators;
    QPushButton *m_cancel;
};
