#pragma once

#include <QToolButton>

class MediaCounts;
class MediaStageModel;
class QAction;

// The capsule menu with which the user copies files again that already have verified copies: the missing copies,
// everything on the card, or neither; it counts the files marked to be copied again and drops all marks at once. The
// checks always show the session's mode, so a cancelled confirmation leaves "Everything" unchecked.
class ReoffloadMenu : public QToolButton
{
    Q_OBJECT

public:
    ReoffloadMenu(const MediaCounts &counts, MediaStageModel &stage, QWidget *parent = nullptr);

    QAction *missingAction() const { return m_missing; }
    QAction *everythingAction() const { return m_everything; }
    QAction *dontAction() const { return m_dont; }
    // Reads the label, the checks and the entries from the counts again.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(QAction *action, int mode);

    const MediaCounts &m_counts;
    MediaStageModel &m_stage;
    QAction *m_missing;
    QAction *m_everything;
    QAction *m_separator;
    QAction *m_dont;
    qint64 m_count = 0;
};
