#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// The project name field with the menu of recent project names beside it. It knows nothing of sessions: it shows a
// text, reports each edit, and offers the names it is given. A ring in the theme's accent marks the keyboard focus.
class NameField : public QWidget
{
    Q_OBJECT

public:
    NameField(const QString &title, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *recentsButton() const { return m_recents; }

    // Sets the shown text without reporting it as an edit; the cursor stays where it is when the text is the same.
    void setText(const QString &text);
    void setPrompt(const QString &prompt);
    void setFieldDisabled(bool disabled);
    // An empty list hides the menu; `clear`, when set, adds "Clear Recent Projects".
    void setRecents(const QStringList &recents, std::function<void()> clear);
    // How strongly the focus ring shows now, 0 to 1: it fades in and out over 0.15 seconds as the field gains and
    // loses the keyboard focus (a fade moves nothing, so also with reduced motion).
    double ringStrength() const { return m_ring.value(); }
    static constexpr double ringSeconds = 0.15;

Q_SIGNALS:
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_recents;
    QStringList m_names;
    std::function<void()> m_clear;
    ThemeWatcher m_theme;
    MotionValue m_ring;
};
