#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// The row of pane buttons at the top of the settings window: a symbol over a title each, one of them checked.
// Picking a button emits currentChanged; setting the current index from code does not.
class SettingsTabStrip : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsTabStrip(QWidget *parent = nullptr);

    void addTab(const QIcon &icon, const QString &text);
    int count() const { return int(m_buttons.size()); }
    QString tabText(int index) const;
    QToolButton *button(int index) const { return m_buttons.value(index); }
    int currentIndex() const;
    void setCurrentIndex(int index);

Q_SIGNALS:
    void currentChanged(int index);

private:
    QButtonGroup *m_group;
    QList<QToolButton *> m_buttons;
};
