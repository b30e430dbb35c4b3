#pragma once

#include "app/CardStage.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class MainWindowModel;
class QLabel;

// The outcome of the last format in full words: that the card is ready for the camera, in green, or the system's
// failure message exactly as it came, in orange. Empty otherwise. It takes its host's font.
class FormatResultLine : public QWidget
{
    Q_OBJECT

public:
    explicit FormatResultLine(MainWindowModel &model, QWidget *parent = nullptr);

    CardStage::FormatResult result() const { return m_result; }
    QLabel *textLabel() const { return m_text; }

private:
    void refresh();

    MainWindowModel &m_model;
    CardStage::FormatResult m_result;
    QLabel *m_symbol;
    QLabel *m_text;
    ThemeWatcher m_theme; // last: it may call back as soon as it exists
};
