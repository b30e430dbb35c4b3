#pragma once

#include "stores/AppSettings.h"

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

private:
    void sync();

    QPointer<AppSettings> m_settings;
    QToolButton *m_list;
    QToolButton *m_grid;
};
