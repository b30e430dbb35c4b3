#pragma once

#include <QWidget>

class ElidedLabel;
class MediaLayoutPicker;
class MediaPlanTexts;
class MediaSelection;
class MediaStageModel;
class QLabel;
class QPushButton;
class QToolButton;

// The row above a media list: which list it is (a menu when more than one is on offer), where the files go or what
// is missing, and the switch between rows and tiles, which the settings keep for all three lists.
class MediaListHeader : public QWidget
{
    Q_OBJECT

public:
    // The texts come from `texts`, "Include All" goes to `choices`, the list chosen to the stage.
    MediaListHeader(const MediaPlanTexts &texts, MediaSelection &choices, MediaStageModel &stage,
                    QWidget *parent = nullptr);

    // Takes every text again; each follows its own signal.
    void refresh();
    QLabel *plainTitle() const { return m_plainTitle; }
    QToolButton *listMenu() const { return m_menu; }
    QString trailingText() const { return m_trailing; }
    QPushButton *includeAllButton() const { return m_includeAll; }
    MediaLayoutPicker *layoutPicker() const { return m_layoutPicker; }

private:
    void refreshScopes();
    void refreshTrailing();

    const MediaPlanTexts &m_texts;
    MediaSelection &m_choices;
    MediaStageModel &m_stage;
    QLabel *m_plainTitle;
    QToolButton *m_menu;
    ElidedLabel *m_trailingLabel; // shortened for the width it is drawn at, whatever changed that width
    QString m_trailing;
    QPushButton *m_includeAll;
    MediaLayoutPicker *m_layoutPicker;
};
