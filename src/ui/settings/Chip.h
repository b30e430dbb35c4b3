#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// One entry of a chip list: an optional orange warning mark, the text in a monospaced face and a remove button, on a
// faint capsule.
class Chip : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString &text, bool warning, std::function<void()> remove, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    bool hasWarning() const { return m_warning; }
    QToolButton *removeButton() const { return m_remove; }
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintRemove();

    QString m_text;
    bool m_warning;
    QToolButton *m_remove;
    bool m_hovering = false;
};
