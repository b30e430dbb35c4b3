#pragma once

#include "app/destination/DestinationReadings.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <optional>

class QLabel;

// The bar of a volume's used share: a faint track and the used part, never narrower than a dot. Once placed, the used
// part eases to a new share over 0.3 seconds (at once with reduced motion).
class CapacityBar : public QWidget
{
    Q_OBJECT

public:
    explicit CapacityBar(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // The share the used part is drawn at now.
    double shownFraction() const { return m_shown.value(); }
    // Red instead of the theme's gauge colours: the plan does not fit.
    bool isShort() const { return m_short; }
    void setShort(bool isShort);
    // The used part's width in a bar of the given width.
    static qreal usedWidth(double fraction, qreal width);

    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
    MotionValue m_shown;
    double m_fraction = 0;
    bool m_placed = false;
    bool m_short = false;
};

// How full the destination's volume is and whether the planned copies fit: a red line when the volume is
// read-only, the bar, and the free space beside what the plan needs.
class SpaceInfo : public QWidget
{
    Q_OBJECT

public:
    // What the gauge shows for a reading and the bytes the plan needs.
    struct Texts
    {
        std::optional<QString> readOnlyReason;
        std::optional<double> fraction; // none: no bar
        bool isShort = false;           // free < required: red bar and red "needs"
        QString available;              // "12 GB available" or "Free space unknown"
        std::optional<QString> needs;   // "needs 3 GB"
        QString accessibleValue;        // "42 percent"

        friend bool operator==(const Texts &, const Texts &) = default;
    };
    static Texts texts(const std::optional<DestinationFacts> &reading, std::optional<qint64> required);

    explicit SpaceInfo(QWidget *parent = nullptr);

    void show(const std::optional<DestinationFacts> &reading, std::optional<qint64> required);
    const Texts &current() const { return m_texts; }
    CapacityBar *bar() const { return m_bar; }

private:
    void restyle();

    ThemeWatcher m_theme;
    Texts m_texts;
    QLabel *m_reason;
    QLabel *m_lock = nullptr;
    CapacityBar *m_bar;
    QLabel *m_available;
    QLabel *m_needs;
};
