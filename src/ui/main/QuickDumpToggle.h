#pragma once

#include <QWidget>

#include <functional>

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
    // How the user's flip is written: `transition` gets the write and makes it, so that whatever follows the setting
    // can move with it. Without one the setting is written at once.
    using Transition = std::function<void(const std::function<void()> &write)>;
    void setTransition(Transition transition) { m_transition = std::move(transition); }

private:
    AppSettings &m_settings;
    QCheckBox *m_box;
    Transition m_transition;
};
