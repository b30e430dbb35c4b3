#pragma once

#include <QToolButton>

class MediaStageModel;

// The pull-down of the user's cameras: choosing one hands it to the model for this card; the last entry opens the
// cameras in the settings window. There is no entry that clears the choice. Its title is drawn before its arrow,
// never under it, at its natural size; a row too narrow for it shortens the title with an ellipsis and gives the
// whole of it on hover (screen readers always hear the camera's whole name).
class CameraField : public QToolButton
{
    Q_OBJECT

public:
    explicit CameraField(MediaStageModel &stage, QWidget *parent = nullptr);

    void setUsed(bool used);
    void refresh();

    // The title as drawn at the current width, and the part of the button it is drawn in (the arrow stands after it).
    QString shownText() const;
    QRect titleRect() const;
    QRect arrowRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildMenu();
    void followCut();

    MediaStageModel &m_stage;
    bool m_used = false;
    QString m_title; // as the user wrote it, not as a mnemonic
};
