#include "ui/main/CategoryPicker.h"

#include "app/media/MediaStageModel.h"
#include "ui/theme/SegmentButton.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeControlTint.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>

#include <algorithm>

CategoryPicker::CategoryPicker(const MediaPlanTexts &texts, MediaStageModel &stage, QWidget *parent)
    : QWidget(parent), m_texts(texts), m_stage(stage), m_layout(new QHBoxLayout(this)), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("categoryPicker"));
    setAccessibleName(QStringLiteral("Show file type"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    m_group->setExclusive(false);
    connect(&texts, &MediaPlanTexts::categoriesChanged, this, &CategoryPicker::refresh);
    connect(&stage, &MediaStageModel::filterChanged, this, &CategoryPicker::refresh);
    refresh();
}

QStringList CategoryPicker::segmentTitles() const
{
    QStringList titles;
    for (QAbstractButton *button : m_group->buttons())
        titles.append(button->text());
    return titles;
}

void CategoryPicker::refresh()
{
    const QList<MediaCategory> present = m_texts.categories();
    setVisible(present.size() >= 2);
    for (QAbstractButton *button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    QList<std::optional<MediaCategory>> segments{std::nullopt};
    for (MediaCategory category : present)
        segments.append(category);
    const std::optional<MediaCategory> filter = m_stage.filter();
    const bool filterMatches = !filter || present.contains(*filter);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const std::optional<MediaCategory> segment = segments.at(i);
        auto *button = new SegmentButton(this);
        button->setText(segment ? MediaStageTexts::categoryTitle(*segment) : QStringLiteral("All"));
        // A kind's segment shows its symbol, as its pill above does; "All" only its word.
        if (segment)
            button->setSymbol(MediaStageTexts::categorySymbol(*segment), 14);
        button->setFont(TextStyles::callout());
        button->setChecked(filterMatches && segment == filter);
        // The checked segment takes the theme's accent, so the row reads as one control.
        ThemeControlTint::apply(button);
        m_group->addButton(button);
        m_layout->insertWidget(int(i), button);
        connect(button, &QToolButton::clicked, this, [this, segment] {
            // Another filter rebuilds the segments; the same one sets back the check the click took.
            if (segment == m_stage.filter())
                refresh();
            else
                m_stage.setFilter(segment);
        });
    }
    styleSegments();
}

void CategoryPicker::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    styleSegments();
}

void CategoryPicker::styleSegments()
{
    for (QAbstractButton *button : m_group->buttons()) {
        auto *tool = static_cast<SegmentButton *>(button);
        const bool symbol = !tool->symbol().isEmpty() && !m_compact;
        tool->setToolButtonStyle(symbol ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    }
    // The segments are as wide as the widest, as one control's parts are; each centres its symbol and words, so the
    // room a segment has beyond its own falls on both sides of them.
    int widest = 0;
    for (QAbstractButton *button : m_group->buttons())
        widest = std::max(widest, button->sizeHint().width());
    for (QAbstractButton *button : m_group->buttons())
        button->setMinimumWidth(widest);
    updateGeometry();
}
