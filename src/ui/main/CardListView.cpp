#include "ui/main/CardListView.h"

#include "ui/main/models/CardListModel.h"
#include "ui/theme/MotionTuning.h"

#include <QScrollBar>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

CardListView::CardListView(QWidget *parent)
    : QListView(parent), m_theme(this), m_rest(m_theme, {}),
      m_giving(m_theme, [this] { setHeld(static_cast<int>(std::lround(m_giving.value()))); })
{
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &CardListView::scrolled);
}

void CardListView::setRows(CardListModel *rows)
{
    m_rows = rows;
    setModel(rows);
}

void CardListView::pointerAt(const QPoint &point)
{
    const bool moved = m_pointer && *m_pointer != point;
    m_pointer = point;
    m_pointerOverList = true;
    if (moved)
        giveBack();
}

void CardListView::pointerLeftList()
{
    m_pointerOverList = false;
    giveBack();
}

void CardListView::giveBack()
{
    m_rest.set(0);
    if (m_held == 0 || m_giving.isAnimating())
        return;
    // What was held in place is the user's to move now; the rows' heights easing on must not hold it again.
    m_anchors.clear();
    m_giving.set(m_held);
    m_giving.animate(0, MotionCurve::springy(MotionTuning::slide));
}

void CardListView::noteAnchors()
{
    m_anchors = anchorsNow();
    if (m_rows)
        m_rowsNoted = m_rows->rows();
    if (m_held == 0)
        m_heights.clear();
    if (m_rows)
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            int &height = m_heights[m_rows->row(row).card.url];
            height = std::max(height, visualRect(m_rows->index(row)).height());
        }
}

void CardListView::cardMoved(const CardVolume &from, const CardVolume &to)
{
    for (Anchor &anchor : m_anchors)
        if (anchor.path == from.url)
            anchor.path = to.url;
    if (const auto height = m_heights.constFind(from.url); height != m_heights.cend()) {
        const int tallest = *height;
        m_heights.erase(height);
        m_heights.insert(to.url, tallest);
    }
    m_rowsNoted = CardStage::withCardMoved(m_rowsNoted, from, to);
}

int CardListView::mostHeld() const
{
    int tallest = 0;
    for (const int height : m_heights)
        tallest = std::max(tallest, height);
    int shrunk = 0;
    for (int row = 0; m_rows && row < m_rows->rowCount(); ++row) {
        const int height = visualRect(m_rows->index(row)).height();
        tallest = std::max(tallest, height);
        shrunk += std::max(0, m_heights.value(m_rows->row(row).card.url, height) - height);
    }
    return tallest + shrunk;
}

QList<CardListView::Anchor> CardListView::anchorsNow() const
{
    QList<Anchor> anchors;
    if (!m_rows)
        return anchors;
    const QRect shown = viewport()->rect();
    if (m_pointer)
        if (const QModelIndex under = indexAt(*m_pointer); under.isValid())
            anchors.append({m_rows->row(under.row()).card.url, visualRect(under).top()});
    for (const bool selected : {true, false}) {
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            const QRect rect = visualRect(m_rows->index(row));
            if (m_rows->row(row).isSelected == selected && rect.intersects(shown))
                anchors.append({m_rows->row(row).card.url, rect.top()});
        }
    }
    return anchors;
}

void CardListView::holdAnchors()
{
    if (!m_rows)
        return;
    for (const Anchor &anchor : std::as_const(m_anchors)) {
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            // A pulled card listed only while it stays selected is put first, wherever it was: no row to follow.
            if (m_rows->row(row).card.url != anchor.path || m_rows->row(row).isRemoved)
                continue;
            QScrollBar *bar = verticalScrollBar();
            // Where the list would have to be scrolled for the row to stay; what the scroll bar's own reach cannot
            // make up for is held while the pointer rests on the list, up to one row (and what rows still listed
            // gave up by shrinking): more would leave the list showing fewer cards than it has room for. Past that
            // the rows move, and a click is kept from the card that moved under the pointer.
            const int wanted = bar->value() + visualRect(m_rows->index(row)).top() - anchor.top;
            int held = 0;
            if (m_pointerOverList) {
                const int most = mostHeld();
                held = std::clamp(wanted < m_reach.first ? m_reach.first - wanted
                                  : wanted > m_reach.second ? m_reach.second - wanted
                                                            : 0,
                                  -most, most);
            }
            // The space stays a moment from the last change of the rows (anywhere, or in height), then goes back even
            // if the pointer never moves; rows set again as they were change nothing, and leave space being given
            // back to go.
            const bool moved = held != m_held || wanted != bar->value() || m_rows->rows() != m_rowsNoted;
            m_rowsNoted = m_rows->rows();
            if (held != m_held) {
                m_giving.set(held);
                setHeld(held);
            }
            bar->setValue(wanted);
            if (moved) {
                m_rest.set(0);
                if (m_held != 0)
                    m_rest.fade(1, MotionCurve::linear(restSeconds), [this] { giveBack(); });
            }
            return;
        }
    }
}

void CardListView::updateGeometries()
{
    // The list sets the scroll bar's own reach, which moves its value into it; the held space is added again and the
    // rows kept where they were within what it then reaches.
    const int value = verticalScrollBar()->value();
    {
        const QScopedValueRollback<bool> reaching(m_reaching, true);
        QListView::updateGeometries();
        m_reach = {verticalScrollBar()->minimum(), verticalScrollBar()->maximum()};
    }
    setHeld(m_held);
    verticalScrollBar()->setValue(value);
}

void CardListView::setHeld(int held)
{
    m_held = held;
    QScrollBar *bar = verticalScrollBar();
    // A list that shows every card gains no scroll bar for held space alone (the wheel still reaches through it): one
    // appearing would narrow the rows under the pointer and lay them out anew.
    const Qt::ScrollBarPolicy policy = m_reach.second > m_reach.first ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    const QScopedValueRollback<bool> reaching(m_reaching, true);
    bar->setRange(m_reach.first - std::max(held, 0), m_reach.second + std::max(-held, 0));
}

void CardListView::scrolled(int value)
{
    if (m_reaching || m_held == 0)
        return;
    // Held space never waits out of view: scrolled past, it is gone.
    const int held = m_held > 0 ? std::max(0, std::min(m_held, m_reach.first - value))
                                : std::min(0, std::max(m_held, m_reach.second - value));
    if (held == m_held)
        return;
    m_giving.set(held);
    setHeld(held);
    if (held == 0)
        m_rest.set(0);
}
