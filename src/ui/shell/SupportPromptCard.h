#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class SupportPromptStore;

// The card that asks, over the main window, whether the user would like to support Orvel's maker with a tip. Its
// three answers go to the store: "Don’t Ask Again", "Maybe Later" (also Escape) and "Support Orvel", which opens the
// tip page in the browser.
class SupportPromptCard : public QWidget
{
    Q_OBJECT

public:
    SupportPromptCard(SupportPromptStore &store, std::function<void()> openTipJar, QWidget *parent = nullptr);

    static constexpr int cardWidth = 380;
    static constexpr QSize headerSize{320, 160};
    // Room kept around the card for its shadow.
    static constexpr QMargins shadowMargins{24, 16, 24, 36};

    QPushButton *neverButton() const { return m_never; }
    QPushButton *laterButton() const { return m_later; }
    QPushButton *supportButton() const { return m_support; }

    static QString message();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF cardRect() const;
    void restyle();

    SupportPromptStore &m_store;
    std::function<void()> m_openTipJar;
    ThemeWatcher m_theme;
    SoftShadow m_shadow;
    QPushButton *m_never = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_support = nullptr;
    QLabel *m_message = nullptr;
};

// Lays the card over the main window while the store's isShowing is true: centred, the window's content beneath it
// out of reach, the card fading in while it rises 16 points into place (a plain fade with reduced motion) and leaving
// the same way.
class SupportPromptOverlay : public QWidget
{
    Q_OBJECT

public:
    // Covers `host` (the main window) and follows its size.
    SupportPromptOverlay(SupportPromptStore &store, std::function<void()> openTipJar, QWidget *host);

    SupportPromptCard *card() const { return m_card; }
    // 0 while gone, 1 while fully in place.
    double presence() const { return m_presence.value(); }

    static constexpr int slideDistance = 16;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void place();
    QRect coveredRect() const;

    SupportPromptStore &m_store;
    QWidget *m_host;
    ThemeWatcher m_theme;
    MotionValue m_presence;
    SupportPromptCard *m_card = nullptr;
};
