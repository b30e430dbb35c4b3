#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// The row of pane buttons at the top of the settings window: a symbol over a title each, one of them checked.
// Picking a button emits currentChanged; setting the current index from code does not. The symbols are drawn in the
// secondary colour of the appearance in force, and again whenever the palette changes.
class SettingsTabStrip : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsTabStrip(QWidget *parent = nullptr);

    void addTab(const QString &symbolName, const QString &text);
    int count() const { return int(m_buttons.size()); }
    QString tabText(int index) const;
    QToolButton *button(int index) const { return m_buttons.value(index); }
    int currentIndex() const;
    void setCurrentIndex(int index);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbols();

    QButtonGroup *m_group;
    QList<QToolButton *> m_buttons;
    QStringList m_symbols;
};
