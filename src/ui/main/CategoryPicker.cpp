#include "ui/main/CategoryPicker.h"

#include "app/MediaStageModel.h"
#include "ui/theme/TextStyles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

CategoryPicker::CategoryPicker(MediaStageModel &stage, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_layout(new QHBoxLayout(this)), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("categoryPicker"));
    setAccessibleName(QStringLiteral("Show file type"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    m_group->setExclusive(false);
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
    const QList<MediaCategory> present = m_stage.presentCategories();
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
        auto *button = new QToolButton(this);
        button->setText(segment ? MediaStageTexts::categoryTitle(*segment) : QStringLiteral("All"));
        button->setCheckable(true);
        button->setFont(TextStyles::callout());
        button->setChecked(filterMatches && segment == filter);
        m_group->addButton(button);
        m_layout->insertWidget(int(i), button);
        connect(button, &QToolButton::clicked, this, [this, segment] {
            m_stage.setFilter(segment);
            refresh();
        });
    }
}
