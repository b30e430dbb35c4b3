#pragma once

#include <QWidget>

class QLabel;
class SymbolIcon;

// A symbol followed by a line of plain text (never rich text: card names, paths and system messages reach it).
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    explicit SymbolLabel(QWidget *parent = nullptr);

    void set(const QString &symbolName, const QString &text, const QColor &color);
    void setTextFont(const QFont &font);
    // Long text wraps instead of widening the label; selectable text can be copied.
    void setWrapping(bool wrap);
    void setSelectable(bool selectable);

    QString text() const;
    QString symbolName() const;
    QColor color() const;
    QLabel *label() const { return m_label; }
    SymbolIcon *icon() const { return m_icon; }

private:
    SymbolIcon *m_icon;
    QLabel *m_label;
};
