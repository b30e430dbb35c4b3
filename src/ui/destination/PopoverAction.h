#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>

// A command row of the destination popover: a symbol and a title on one line, the whole row clickable, a faint
// fill under the pointer.
class PopoverAction : public QAbstractButton
{
    Q_OBJECT

public:
    PopoverAction(const QString &title, const QString &symbol, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ThemeWatcher m_theme;
    QString m_symbol;
    bool m_hovering = false;
};
