#pragma once

#include "ui/theme/DelayScheduler.h"
#include "ui/theme/InfoHintBehaviour.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

class QLabel;

// The small "i" button next to a control that needs a sentence of explanation. Its text shows in a popover below the
// button when it is clicked or when the pointer rests on it, and the popover closes when the pointer leaves, a click
// lands elsewhere or Escape is pressed. The same text is the tooltip and the accessible description; the accessible
// name is "About " and the subject. Both texts are shown as plain text, exactly as given.
class InfoHint : public QAbstractButton
{
    Q_OBJECT

public:
    // `scheduler` replaces the real timers (tests); the hint does not own it.
    InfoHint(const QString &text, const QString &subject, QWidget *parent = nullptr,
             DelayScheduler *scheduler = nullptr);
    ~InfoHint() override;

    QString hintText() const { return m_text; }
    QString subject() const { return m_subject; }
    bool isShowing() const { return m_behaviour.showing(); }
    // The popover window while it is open.
    QWidget *popover() const;

    static constexpr int popoverTextWidth = 240;
    static constexpr int popoverInset = 12;

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showingChanged(bool showing);
    void openPopover();
    void closePopover();

    ThemeWatcher m_theme;
    QString m_text;
    QString m_subject;
    std::unique_ptr<TimerScheduler> m_ownScheduler;
    InfoHintBehaviour m_behaviour;
    QPointer<QWidget> m_popover;
};
