#pragma once

#include <QWidget>

class MediaPlanTexts;
class MediaStageModel;
class QButtonGroup;
class QHBoxLayout;

// The segments that narrow the to-copy list to one kind of file: "All", then one per kind the plan holds. A filter
// whose kind left the plan matches no segment, and the whole plan shows.
class CategoryPicker : public QWidget
{
    Q_OBJECT

public:
    CategoryPicker(const MediaPlanTexts &texts, MediaStageModel &stage, QWidget *parent = nullptr);

    void refresh();
    QStringList segmentTitles() const;
    // Words only, without the kinds' symbols: narrow enough to share the list header's line.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

private:
    void styleSegments();

    bool m_compact = false;
    const MediaPlanTexts &m_texts;
    MediaStageModel &m_stage;
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
};
