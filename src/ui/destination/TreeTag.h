#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

// A small capsule label at the end of a tree row ("Quick dump").
class TreeTag : public QWidget
{
    Q_OBJECT

public:
    explicit TreeTag(const QString &text, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
    QString m_text;
};
