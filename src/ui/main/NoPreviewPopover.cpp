/*
 * Builds a popup frame with an icon, a title made from the file name and a wrapped explanation,
 * then places it under a given rectangle. Its texts are set once, on construction. Hiding it for
 * whatever reason sends the closed signal.
 */
#include "ui/main/NoPreviewPopover.h"

#include "ui/main/MediaPreviewContent.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/ScreenFit.h"
#include "ui/theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NoPreviewPopover::NoPreviewPopover(const QString &fileName, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_title(new QLabel(this)), m_explanation(new QLabel(this))
{
    setObjectName(QStringLiteral("noPreviewPopover"));
    PopupAccess::popup(this, MediaPreviewContent::noPreviewTitle(fileName));
    // Closing the popover also deletes it, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(260);
    auto *icon = new QLabel(this);
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(Symbol::font(14));
    icon->setText(Symbol::glyph(QStringLiteral("eye.slash")));
    icon->setAccessibleName(QStringLiteral("No preview"));
    // The title is made from a file name; as plain text, characters that look like markup are
    // shown as they are.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyles::callout(QFont::DemiBold));
    m_title->setText(MediaPreviewContent::noPreviewTitle(fileName));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setFont(TextStyles::caption());
    m_explanation->setForegroundRole(QPalette::PlaceholderText);
    m_explanation->setWordWrap(true);
    m_explanation->setText(MediaPreviewContent::noPreviewExplanation());
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(icon);
    titleRow->addWidget(m_title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addLayout(titleRow);
    layout->addWidget(m_explanation);
    setAccessibleName(m_title->text());
}

QString NoPreviewPopover::title() const
{
    return m_title->text();
}

QString NoPreviewPopover::explanation() const
{
    return m_explanation->text();
}

void NoPreviewPopover::popUp(const QRect &anchor)
{
    // The size has to be settled before the position is worked out from it. With a width of 260
    // and an anchor centred at 500, the left edge asked for is 500 − 130 = 370, and the top is 4
    // below the anchor's bottom.
    adjustSize();
    move(ScreenFit::place(nullptr, QPoint(anchor.center().x() - width() / 2, anchor.bottom() + 4), ScreenFit::outerSize(this)));
    show();
}

void NoPreviewPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}
