#include "ui/main/OffloadBar.h"

#include "app/offload/OffloadBarFeed.h"
#include "app/offload/OffloadBarModel.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ProgressRow.h"
#include "ui/main/ReadyRow.h"
#include "ui/theme/MotionEffect.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/Snapshot.h"
#include "ui/theme/Symbol.h"
#include "ui/wagon/WagonStrip.h"

#include <QLabel>
#include <QTimer>

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

OffloadBar::OffloadBar(OffloadBarModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_theme(this, [this] { updateStrip(); })
    , m_presence(m_theme, [this] { updateStrip(); }, 0)
    , m_rowOpacity(m_theme, [this] {
        if (auto *effect = m_rowHost ? qobject_cast<MotionEffect *>(m_rowHost->graphicsEffect()) : nullptr)
            effect->set(m_rowOpacity.value(), rowOffset());
        followExit();
    }, 1)
    , m_exitOpacity(m_theme, [this] { followExit(); }, 0)
{
    setObjectName(QStringLiteral("offloadBar"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_strip = new WagonStrip({}, this);
    m_strip->setObjectName(QStringLiteral("wagonStrip"));
    m_strip->setFixedHeight(WagonStrip::stripHeight);
    m_strip->hide();
    m_layout->addWidget(m_strip);
    connect(&m_model, &OffloadBarModel::stateChanged, this, &OffloadBar::refresh);
    connect(&m_model, &OffloadBarModel::progressChanged, this, &OffloadBar::updateStrip);
    refresh();
    // The first frame of the strip renders its pictures, and the first symbol loads the icon font: both take tens
    // of milliseconds, which would stall the window just as a run starts. Done once, soon after the bar is built.
    QTimer::singleShot(0, this, &OffloadBar::warmUp);
}

void OffloadBar::warmUp()
{
    Symbol::available();
    if (m_strip->isVisible())
        return;
    m_strip->resize(std::max(width(), 940), WagonStrip::stripHeight);
    (void)m_strip->grab();
}

OffloadBar::~OffloadBar()
{
    // Before the children go, among them perhaps the model the rows read.
    delete m_rowHost;
}

OffloadBar *OffloadBar::following(OffloadBarFeed::Sources sources, QWidget *parent, OffloadBarFeed::Reveal reveal)
{
    auto *model = new OffloadBarModel;
    auto *feed = new OffloadBarFeed(sources, *model);
    if (reveal)
        feed->setReveal(std::move(reveal));
    auto *bar = new OffloadBar(*model, parent);
    // Children made after the rows go after them, so the rows never outlive the model they read.
    model->setParent(bar);
    feed->setParent(bar);
    return bar;
}

ReadyRow *OffloadBar::readyRow() const
{
    return m_rowHost ? m_rowHost->findChild<ReadyRow *>() : nullptr;
}

ProgressRow *OffloadBar::progressRow() const
{
    return m_rowHost ? m_rowHost->findChild<ProgressRow *>() : nullptr;
}

CompletionRow *OffloadBar::completionRow() const
{
    return m_rowHost ? m_rowHost->findChild<CompletionRow *>() : nullptr;
}

bool OffloadBar::isStripShown() const
{
    return m_presence.value() > 0 || m_presence.target() > 0;
}

qreal OffloadBar::rowOffset() const
{
    if (m_theme.reduceMotion() || !m_rowHost)
        return 0;
    // From the bar's bottom edge to the row's place.
    const int travel = std::max(height() - m_rowHost->y(), m_rowHost->sizeHint().height());
    return travel * (1.0 - m_rowOpacity.value());
}

std::pair<double, qreal> OffloadBar::rowEntrance() const
{
    if (const auto *effect = m_rowHost ? qobject_cast<const MotionEffect *>(m_rowHost->graphicsEffect()) : nullptr)
        return {effect->opacity(), effect->offset()};
    return {1, 0};
}

std::pair<double, qreal> OffloadBar::rowExit() const
{
    if (m_leaving)
        return {m_leaving->opacity(), m_leaving->offset()};
    return {0, 0};
}

std::pair<double, qreal> OffloadBar::stripEntrance() const
{
    if (!m_strip->isVisible())
        return {0, 0};
    if (const auto *effect = qobject_cast<const MotionEffect *>(m_strip->graphicsEffect()))
        return {effect->opacity(), effect->offset()};
    return {1, 0};
}

MotionCurve OffloadBar::barCurve() const
{
    return m_theme.reduceMotion() ? MotionTuning::reducedFade : MotionCurve::easeOut(0.4);
}

void OffloadBar::refresh()
{
    const OffloadBarState &state = m_model.state();
    if (state.hasSession) {
        if (!m_hadSession)
            m_dismissing = false; // a bar that showed no session starts afresh
        else if (m_started && state.phase != m_phase && state.phase != OffloadSession::Phase::finished)
            m_dismissing = false;
    } else {
        m_dismissing = false; // nothing to dismiss without a session
    }
    const bool newSession = state.sessionID != m_session;
    m_hadSession = state.hasSession;
    m_phase = state.phase;
    m_session = state.sessionID;

    Row wanted = Row::ready;
    if (state.hasSession && state.phase == OffloadSession::Phase::running)
        wanted = Row::progress;
    else if (state.hasSession && state.phase == OffloadSession::Phase::finished)
        wanted = Row::completion;
    if (!m_started || wanted != m_row || (wanted == Row::completion && newSession))
        showRow(wanted);
    m_started = true;

    const bool stripWanted = state.hasSession && state.phase != OffloadSession::Phase::ready && !m_dismissing;
    if (stripWanted && m_presence.target() < 1)
        m_presence.fade(1, barCurve());
    else if (!stripWanted && !m_dismissing && m_presence.target() > 0)
        m_presence.set(0);
    updateStrip();
}

void OffloadBar::showRow(Row row)
{
    m_row = row;
    // Later: the row being replaced may be the one whose button (Done, with reduced motion) got us here.
    if (m_rowHost) {
        if (m_started)
            letLeave(*m_rowHost);
        m_rowHost->hide();
        m_layout->removeWidget(m_rowHost);
        m_rowHost->deleteLater();
    }
    m_rowHost = new QWidget(this);
    m_rowHost->setObjectName(QStringLiteral("rowHost"));
    auto *hostLayout = new QVBoxLayout(m_rowHost);
    hostLayout->setSpacing(0);
    QWidget *content = nullptr;
    switch (row) {
    case Row::ready:
        content = new ReadyRow(m_model, m_rowHost);
        break;
    case Row::progress:
        content = new ProgressRow(m_model, m_rowHost);
        break;
    case Row::completion: {
        auto *completion = new CompletionRow(m_model, [this] { done(); }, m_rowHost);
        if (m_formatViews) {
            const auto [status, button] = m_formatViews();
            completion->setFormatViews(status, button);
        }
        content = completion;
        break;
    }
    }
    if (row == Row::progress) {
        hostLayout->setContentsMargins(0, 0, 0, 0);
    } else {
        hostLayout->setContentsMargins(rowInsets);
        content->setMinimumHeight(rowMinimumHeight);
    }
    hostLayout->addWidget(content, 0, Qt::AlignVCenter);
    m_layout->insertWidget(0, m_rowHost);
    m_rowHost->show();
    layOutNow();
    if (!m_started)
        return;
    // A new row rises from the bar's bottom edge as it fades in (with reduced motion it only fades); the effect goes
    // once the row is fully there, so that a resting row is drawn directly.
    auto *effect = new MotionEffect(m_rowHost);
    m_rowOpacity.set(0);
    effect->set(0, rowOffset());
    m_rowHost->setGraphicsEffect(effect);
    m_rowOpacity.fade(1, barCurve(), [host = QPointer<QWidget>(m_rowHost)] {
        if (host)
            host->setGraphicsEffect(nullptr);
    });
}

void OffloadBar::layOutNow()
{
    // A new row is laid out whole before it is first drawn. Left to the event loop, the window reaches its layouts a
    // frame apart: the bar would keep the old row's height for a frame, the new row standing over the strip, and a part
    // added to the row as it is made ("Format Card…") would be drawn at the size and place it had before it joined.
    if (QLayout *top = window()->layout())
        top->activate();
    m_layout->activate();
    const std::function<void(QWidget &)> down = [&down](QWidget &widget) {
        if (QLayout *layout = widget.layout())
            layout->activate();
        for (QWidget *child : widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                down(*child);
    };
    down(*m_rowHost);
}

void OffloadBar::letLeave(QWidget &host)
{
    // A row still leaving from the change before is simply gone.
    m_exitOpacity.set(0);
    delete m_leaving;
    // The row leaves from where it stands now: a row still coming in is taken as it is drawn.
    const double shown = m_rowOpacity.value();
    m_rowOpacity.set(1);
    host.setGraphicsEffect(nullptr);
    auto *picture = new Snapshot(this);
    picture->setObjectName(QStringLiteral("leavingRow"));
    picture->take(host, host.geometry());
    m_leaving = picture;
    // It goes down to the bar's bottom edge as it fades (with reduced motion it only fades), as the new row rises
    // over it.
    m_exitOpacity.set(shown);
    followExit();
    m_exitOpacity.fade(0, barCurve(), [this] {
        delete m_leaving;
    });
}

void OffloadBar::followExit()
{
    if (!m_leaving)
        return;
    const double opacity = std::clamp(m_exitOpacity.value(), 0.0, 1.0);
    const int travel = std::max(height() - m_leaving->place().top(), m_leaving->place().height());
    m_leaving->setPose(opacity, m_theme.reduceMotion() ? 0.0 : travel * (1.0 - opacity));
    // The two rows are never drawn over each other: the leaving one shows only above the top of the row rising in
    // (where, with reduced motion, it fades in, the leaving one has gone at once).
    if (m_rowHost && m_rowOpacity.value() > 0)
        m_leaving->setBottomEdge(m_rowHost->y() + int(std::floor(rowOffset())));
    else
        m_leaving->setBottomEdge(std::nullopt);
}

void OffloadBar::updateStrip()
{
    const OffloadBarState &state = m_model.state();
    WagonStripInput input;
    input.progress = state.stripProgress(m_model.progress());
    input.arrived = state.arrived();
    input.stopped = state.stripStopped();
    m_strip->setInput(input);
    WagonPalette palette;
    palette.trailProgress = m_theme.theme().accentHex();
    m_strip->setWagonPalette(palette);

    // The strip comes and goes by fading and sliding at its full height: a strip whose size changed every frame would
    // have its pictures laid out again each time.
    const double presence = m_presence.value();
    if (presence <= 0 && m_presence.target() <= 0) {
        m_strip->hide();
        m_strip->setGraphicsEffect(nullptr);
        return;
    }
    if (presence < 1) {
        auto *effect = qobject_cast<MotionEffect *>(m_strip->graphicsEffect());
        if (!effect) {
            effect = new MotionEffect(m_strip);
            m_strip->setGraphicsEffect(effect);
        }
        // It comes up from 24 points below its place and goes back down (with reduced motion it only fades).
        effect->set(presence, m_theme.reduceMotion() ? 0.0 : stripTravel * (1.0 - presence));
    } else if (m_strip->graphicsEffect()) {
        m_strip->setGraphicsEffect(nullptr);
    }
    m_strip->show();
}

void OffloadBar::done()
{
    const OffloadBarState &state = m_model.state();
    if (!state.hasSession || state.phase != OffloadSession::Phase::finished || m_dismissing)
        return;
    m_dismissing = true;
    QPointer<OffloadBar> self(this);
    m_presence.fade(0, barCurve(), [self] {
        if (!self)
            return;
        self->updateStrip();
        self->m_model.finish();
    });
}
