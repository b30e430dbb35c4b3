#pragma once

#include <QFrame>

class QLabel;

// The small popover shown instead of a preview for a camera format the preview cannot open: it names the file's
// extension and says why nothing opens. 260 points wide; as tall as its text needs.
class NoPreviewPopover : public QFrame
{
    Q_OBJECT

public:
    explicit NoPreviewPopover(const QString &fileName, QWidget *parent = nullptr);

    QString title() const;
    QString explanation() const;
    // Shows the popover under `anchor` (a rectangle in global coordinates); it closes on the next click elsewhere.
    void popUp(const QRect &anchor);

Q_SIGNALS:
    // The popover went away: the note was cleared, or the user clicked elsewhere.
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_explanation;
};
