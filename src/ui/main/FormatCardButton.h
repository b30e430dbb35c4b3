#pragma once

#include <QWidget>

class MainWindowModel;
class QLabel;
class QPushButton;
class FormatStatusLine;

// "Format Card…", which asks the model to confirm and erase the selected card; enabled only when the card may be
// erased, with a tooltip that says why or why not. While a format runs, a spinner and "Formatting…" take its place.
class FormatCardButton : public QWidget
{
    Q_OBJECT

public:
    explicit FormatCardButton(MainWindowModel &model, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    // Shown in the button's place while a format runs.
    QWidget *progress() const;

private:
    void refresh();

    MainWindowModel &m_model;
    QPushButton *m_button;
    FormatStatusLine *m_progress;
};
