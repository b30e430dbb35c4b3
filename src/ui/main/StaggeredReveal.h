#pragma once

#include "ui/theme/MotionValue.h"

#include <QObject>

#include <array>
#include <memory>

class MotionContext;

// The entrance of the files to copy, once per session: each row or tile starts transparent and 14 points to the right
// and comes in on a spring, the later ones a little after the earlier ones (35 ms apart, the fifteenth and all after it
// together). With reduced motion they all fade in together, in place. Only the entries on screen when it starts move;
// the others are placed at once, so a card of thousands of files costs the same few rows of painting per frame.
class StaggeredReveal : public QObject
{
    Q_OBJECT

public:
    explicit StaggeredReveal(const MotionContext &context, QObject *parent = nullptr);
    ~StaggeredReveal() override;

    // Where an entry is drawn: its opacity and how far right of its place.
    struct Pose
    {
        double opacity = 1;
        double offset = 0;
    };

    // Hidden again, for a new session: nothing drawn until the entrance starts.
    void hide();
    bool isRevealed() const { return m_revealed; }
    // Starts the entrance of the entries `first` to `last` (positions from 0) that are on screen now. Only the first
    // call after hide() does anything.
    void reveal(int first, int last);
    Pose pose(int index) const;
    bool isMoving() const;

    static constexpr double shift = 14;
    static constexpr double stagger = 0.035;
    static constexpr int lastDelayed = 14;
    static constexpr double reducedFade = 0.2;

Q_SIGNALS:
    // The poses moved: the entries on screen need painting.
    void moved();

private:
    const MotionContext &m_context;
    // One progress per delay: entries from the fifteenth on share the last.
    std::array<std::unique_ptr<MotionValue>, lastDelayed + 1> m_progress;
    bool m_revealed = false;
    bool m_reduced = false;
    int m_first = 0;
    int m_last = -1;
};
