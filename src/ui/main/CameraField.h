#pragma once

#include <QToolButton>

class MediaStageModel;

// The pull-down of the user's cameras: choosing one hands it to the model for this card; the last entry opens the
// cameras in the settings window. There is no entry that clears the choice.
class CameraField : public QToolButton
{
    Q_OBJECT

public:
    explicit CameraField(MediaStageModel &stage, QWidget *parent = nullptr);

    void setUsed(bool used);
    void refresh();

private:
    void rebuildMenu();

    MediaStageModel &m_stage;
    bool m_used = false;
};
