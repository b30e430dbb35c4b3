/*
 * Wraps a content widget in a framed popup window, centred under its anchor by present. The anchor
 * is also the parent, so destroying it destroys the popover.
 */
#include "ui/main/Popover.h"

#include "ui/theme/PopupAccess.h"
#include "ui/theme/ScreenFit.h"

#include <QCloseEvent>
#include <QVBoxLayout>

Popover::Popover(QWidget *content, QWidget *anchor, const QString &name)
    : QFrame(anchor, Qt::Popup), m_content(content), m_anchor(anchor)
{
    PopupAccess::popup(this, name);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

void Popover::present()
{
    // The position below is worked out from the final width, so sizing comes first.
    adjustSize();
    const QPoint below = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, m_anchor->height() + 4));
    move(ScreenFit::place(m_anchor, below, ScreenFit::outerSize(this)));
    show();
}

void Popover::closeEvent(QCloseEvent *event)
{
    // Emitted while the popover and its content still exist; WA_DeleteOnClose deletes them after
    // an accepted close.
    Q_EMIT closed();
    QFrame::closeEvent(event);
}
