#pragma once

#include <QLabel>

class MainWindowModel;

// The window's status line, below the offload bar: the last thing that happened on its own where no card's row can
// say it (a card removed while a question about it was open, a card left unmounted). It never takes the focus and
// blocks nothing; a screen reader hears each sentence as it comes. Plain text; hidden while there is nothing to say.
class StatusNotice : public QLabel
{
    Q_OBJECT

public:
    explicit StatusNotice(const MainWindowModel &model, QWidget *parent = nullptr);

private:
    void refresh();

    const MainWindowModel &m_model;
};
