#pragma once

#include <QWidget>

class AppSettings;
class QCheckBox;

// The quick-dump switch: an offload that skips the project name and puts the footage into dated folders.
class QuickDumpToggle : public QWidget
{
    Q_OBJECT

public:
    explicit QuickDumpToggle(AppSettings &settings, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_box; }
    void setToggleDisabled(bool disabled);

private:
    AppSettings &m_settings;
    QCheckBox *m_box;
};
