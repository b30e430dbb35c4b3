#pragma once

#include "app/offload/NothingToCopy.h"

#include <QWidget>

class MediaStageModel;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Why the to-copy list is empty although the card has files, with the buttons that undo the reason from here.
class NothingToCopyView : public QWidget
{
    Q_OBJECT

public:
    explicit NothingToCopyView(MediaStageModel &stage, QWidget *parent = nullptr);

    void refresh();
    QString title() const;
    QString text() const;
    QList<QPushButton *> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MediaStageModel &m_stage;
    NothingToCopy m_reason;
    QLabel *m_title;
    QLabel *m_text;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
};
