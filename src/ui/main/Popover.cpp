#include "ui/main/Popover.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

Popover::Popover(QWidget *content, QWidget *anchor)
    : QFrame(anchor, Qt::Popup), m_content(content), m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

void Popover::present()
{
    adjustSize();
    const QPoint below = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, m_anchor->height() + 4));
    QPoint at = below;
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.y() + height() > area.bottom())
            at.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
}

void Popover::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QFrame::closeEvent(event);
}
