#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class QLabel;
class SymbolIcon;

// What the card stage shows while no card is mounted: a card symbol that pulses while it waits (still with reduced
// motion), "Insert an SD Card" and a line saying that the rest follows once a card is mounted. One element for
// assistive technologies.
class InsertCardPrompt : public QWidget
{
    Q_OBJECT

public:
    explicit InsertCardPrompt(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    SymbolIcon *symbol() const { return m_symbol; }

private:
    void restyle();

    SymbolIcon *m_symbol;
    QLabel *m_title;
    QLabel *m_message;
    ThemeWatcher m_theme; // last: it may call back as soon as it exists
};
