#pragma once

#include "stores/AppSettings.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

// The segmented control that switches the media stage between rows and tiles; it shows and writes the setting, so
// the choice is remembered. Icons only, "Show as list" and "Show as grid" as tooltips, announced as "View as".
class MediaLayoutPicker : public QWidget
{
    Q_OBJECT

public:
    explicit MediaLayoutPicker(AppSettings &settings, QWidget *parent = nullptr);

    QToolButton *button(MediaLayout layout) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    // The symbols are pictures drawn in the palette's button text colour, so each change of the palette or the style
    // draws them again.
    void paintIcons();

    QPointer<AppSettings> m_settings;
    QToolButton *m_list;
    QToolButton *m_grid;
    ThemeWatcher m_theme{this, [this] { paintIcons(); }};
};
