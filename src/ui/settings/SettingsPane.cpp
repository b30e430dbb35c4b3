/*
 * Wraps a form in a scroll area whose size hint comes from the form itself, cut off at the given
 * height.
 */
#include "ui/settings/SettingsPane.h"

SettingsPane::SettingsPane(QWidget *form, int maxHeight, QWidget *parent) : QScrollArea(parent), m_maxHeight(maxHeight)
{
    setWidget(form);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(paneWidth);
    setMaximumHeight(maxHeight);
    setBackgroundRole(QPalette::Window);
    form->setAutoFillBackground(false);
}

QSize SettingsPane::sizeHint() const
{
    const QWidget *form = widget();
    // Wrapped text gets taller as it gets narrower, so such a form is measured at the pane's
    // width.
    int height = form->hasHeightForWidth() ? form->heightForWidth(paneWidth) : form->sizeHint().height();
    return {paneWidth, std::min(height, m_maxHeight)};
}
