#pragma once

#include "scanning/CardRef.h"

#include <QWidget>

#include <optional>

class MainWindowModel;
class QLabel;
class QPushButton;
class FormatStatusLine;

// "Format Card…", which asks the model to confirm and erase the card of the run it is shown with (the session's card
// when it is made); enabled only while that card is the selected one and may be erased, with a tooltip that says why
// or why not. The question it opens stays with that card while other cards take the selection. While a format runs, a
// spinner and "Formatting…" take its place; while a long last check compares files with their copies, the line says
// how far it is and "Stop" beside it stops the erase.
class FormatCardButton : public QWidget
{
    Q_OBJECT

public:
    explicit FormatCardButton(MainWindowModel &model, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    // Shown in the button's place while a format runs.
    QWidget *progress() const;
    QPushButton *stopButton() const { return m_stop; }

private:
    void refresh();

    MainWindowModel &m_model;
    const std::optional<CardRef> m_card;
    QPushButton *m_button;
    FormatStatusLine *m_progress;
    QPushButton *m_stop;
};
