#pragma once

#include "app/offload/OffloadBarFeed.h"
#include "engine/OffloadSession.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <utility>

class CompletionRow;
class OffloadBarModel;
class ProgressRow;
class QVBoxLayout;
class ReadyRow;
class Snapshot;
class WagonStrip;

// The strip along the bottom of the main window through which an offload is started, followed and acknowledged. It
// shows one row at a time, chosen by the selected card's session: the ready row (also when there is no session), the
// progress row while files are copied, the completion row once the run has ended; from the start of a run until
// its result is dismissed the wagon strip sits below the row. Done first lets the strip leave, then asks the model
// to finish the session, once, however often it is pressed.
class OffloadBar : public QWidget
{
    Q_OBJECT

public:
    enum class Row { ready, progress, completion };

    explicit OffloadBar(OffloadBarModel &model, QWidget *parent = nullptr);
    ~OffloadBar() override;
    // The bar of the main window: it owns its view-model and the feed that keeps it in step with `sources`, which
    // must outlive it. `reveal` shows the copies in the file manager; none: their folder opens with the desktop's
    // handler.
    static OffloadBar *following(OffloadBarFeed::Sources sources, QWidget *parent = nullptr,
                                 OffloadBarFeed::Reveal reveal = {});

    // Makes the card stage's format status line and Format button for each completion row.
    using FormatViews = std::function<std::pair<QWidget *, QWidget *>()>;
    void setFormatViews(FormatViews make) { m_formatViews = std::move(make); }

    Row row() const { return m_row; }
    ReadyRow *readyRow() const;
    ProgressRow *progressRow() const;
    CompletionRow *completionRow() const;
    WagonStrip *strip() const { return m_strip; }
    bool isDismissing() const { return m_dismissing; }
    // The strip is on screen or on its way in or out.
    bool isStripShown() const;
    // How the row and the strip are drawn now as they come and go: their opacity and how far below their place.
    std::pair<double, qreal> rowEntrance() const;
    std::pair<double, qreal> stripEntrance() const;
    // The row being replaced, as drawn now while it leaves: its opacity and how far below its place; {0, 0} once it
    // has gone.
    std::pair<double, qreal> rowExit() const;
    static constexpr qreal stripTravel = 24;

    // The completion row's Done: the strip leaves, then the model finishes the session.
    void done();

    // A ready or completion row is at least this tall, insets included.
    static constexpr int rowMinimumHeight = 64;
    static constexpr QMargins rowInsets{20, 12, 20, 12};

private:
    void refresh();
    void warmUp();
    void showRow(Row row);
    // The row `host` shows leaves as a picture of itself, taking no clicks and showing what it last showed.
    void layOutNow();
    void letLeave(QWidget &host);
    void followExit();
    void updateStrip();
    MotionCurve barCurve() const;
    qreal rowOffset() const;

    OffloadBarModel &m_model;
    ThemeWatcher m_theme;
    MotionValue m_presence; // the strip's opacity: 0 gone, 1 fully in; it fades even with reduced motion
    MotionValue m_rowOpacity; // a row that has just come in fades in
    MotionValue m_exitOpacity; // the row it replaced fades out
    QPointer<Snapshot> m_leaving; // the picture of the row leaving
    FormatViews m_formatViews;
    QVBoxLayout *m_layout;
    QWidget *m_rowHost = nullptr;
    Row m_row = Row::ready;
    WagonStrip *m_strip;
    bool m_dismissing = false;
    bool m_started = false;
    bool m_hadSession = false;
    OffloadSession::Phase m_phase = OffloadSession::Phase::ready;
    QUuid m_session;
};
