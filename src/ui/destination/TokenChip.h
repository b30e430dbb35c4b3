#pragma once

#include "engine/TemplateToken.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>

#include <functional>

// One token of the palette under the tree: a click adds it as the last folder level, a drag carries
// "orvel-token:<name>" to a place in the tree.
class TokenChip : public QAbstractButton
{
    Q_OBJECT

public:
    TokenChip(TemplateToken token, std::function<void(TemplateToken)> add, QWidget *parent = nullptr);

    TemplateToken token() const { return m_token; }
    bool isHovering() const { return m_hovering; }
    // The fill's opacity: 0.14 under the pointer, else 0.08.
    qreal fillOpacity() const { return m_hovering ? 0.14 : 0.08; }
    QString dragText() const;
    static QString chipText(TemplateToken token);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ThemeWatcher m_theme;
    TemplateToken m_token;
    bool m_hovering = false;
    QPoint m_pressAt;
};
