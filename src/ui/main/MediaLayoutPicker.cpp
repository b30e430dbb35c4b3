/*
 * Shows the layout setting as two buttons and writes it when one is clicked. A click writes to the
 * settings alone; their mediaLayoutChanged signal runs sync(), which checks the matching button. A
 * change made elsewhere arrives by the same way, so the setting stays the one source of what is
 * shown.
 */
#include "ui/main/MediaLayoutPicker.h"

#include "ui/theme/SegmentButton.h"
#include "ui/theme/ThemeControlTint.h"

#include <QButtonGroup>
#include <QHBoxLayout>

namespace {

QString title(MediaLayout layout)
{
    return layout == MediaLayout::grid ? QStringLiteral("Grid") : QStringLiteral("List");
}

QString symbol(MediaLayout layout)
{
    return layout == MediaLayout::grid ? QStringLiteral("square.grid.2x2") : QStringLiteral("list.bullet");
}

// The text is not drawn, as the style is icon only. The tooltip puts the title in lower case:
// "List" becomes "Show as list".
QToolButton *segment(MediaLayout layout, QWidget *parent)
{
    auto *button = new SegmentButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(14, 14));
    button->setSymbol(symbol(layout), 12);
    button->setText(title(layout));
    button->setAccessibleName(title(layout));
    button->setToolTip(QStringLiteral("Show as ") + title(layout).toLower());
    return button;
}

} // namespace

MediaLayoutPicker::MediaLayoutPicker(AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(&settings), m_list(segment(MediaLayout::list, this)),
      m_grid(segment(MediaLayout::grid, this))
{
    setObjectName(QStringLiteral("mediaLayoutPicker"));
    setAccessibleName(QStringLiteral("View as"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_list);
    group->addButton(m_grid);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(m_grid);
    ThemeControlTint::apply(m_list);
    ThemeControlTint::apply(m_grid);
    // clicked comes from the user and not from setChecked(), so sync() does not write the setting
    // back. The settings are held by a guarded pointer, which is null once they are destroyed; a
    // click then does nothing.
    connect(m_list, &QToolButton::clicked, this, [this] {
        if (m_settings)
            m_settings->setMediaLayout(MediaLayout::list);
    });
    connect(m_grid, &QToolButton::clicked, this, [this] {
        if (m_settings)
            m_settings->setMediaLayout(MediaLayout::grid);
    });
    connect(&settings, &AppSettings::mediaLayoutChanged, this, &MediaLayoutPicker::sync);
    sync();
}

// A value other than grid gives the list button, as title() and symbol() do.
QToolButton *MediaLayoutPicker::button(MediaLayout layout) const
{
    return layout == MediaLayout::grid ? m_grid : m_list;
}

void MediaLayoutPicker::sync()
{
    if (!m_settings)
        return;
    const MediaLayout layout = m_settings->mediaLayout();
    // An exclusive group refuses to uncheck its checked button. Going from list to grid, the first
    // call therefore changes nothing, and the second checks the grid and so releases the list.
    m_list->setChecked(layout == MediaLayout::list);
    m_grid->setChecked(layout == MediaLayout::grid);
}
