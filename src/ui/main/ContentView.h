#pragma once

#include "ui/theme/ThemeBackground.h"

class CardStageView;
class FunnelArrow;
class MainWindowModel;
class QHBoxLayout;
class QVBoxLayout;

// The root of the main window, on the theme's background: the card stage, the media stage and the destination
// stage side by side, joined by two arrows, above a divider and the offload bar; above them, only when the record of
// earlier offloads was found damaged as Orvel started, a line saying what was kept of it. The first arrow lights once a card's
// session exists, the second once there is also a destination; both flow while an offload runs. The media stage, the
// destination stage and the offload bar are placeholders (empty numbered panels, an empty bar) until their widgets are
// set.
class ContentView : public ThemeBackground
{
    Q_OBJECT

public:
    explicit ContentView(MainWindowModel &model, QWidget *parent = nullptr);
    ~ContentView() override;

    static constexpr int cardStageWidth = 230;
    static constexpr int destinationStageWidth = 270;
    static constexpr int padding = 20;
    static constexpr int verticalPadding = 12;
    // The empty offload bar's height until the bar itself is put in.
    static constexpr int offloadBarHeight = 56;

    MainWindowModel &model() const { return m_model; }
    CardStageView *cardStage() const { return m_cardStage; }
    FunnelArrow *cardArrow() const { return m_cardArrow; }
    FunnelArrow *destinationArrow() const { return m_destinationArrow; }
    QWidget *mediaStage() const { return m_mediaStage; }
    QWidget *destinationStage() const { return m_destinationStage; }
    QWidget *offloadBar() const { return m_offloadBar; }

    // Each takes over `stage`, deleting the one it replaces, and gives it the slot's width rules (and the slot's object
    // name when it has none).
    void setMediaStage(QWidget *stage);
    void setDestinationStage(QWidget *stage);
    void setOffloadBar(QWidget *bar);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    // Tab goes through the stages in the order they are read: card, media, destination, then the offload bar. The
    // stages put in later, and controls made later inside them, would otherwise come last, after the toolbar.
    void orderTabs();
    QWidget *replace(QWidget *old, QWidget *replacement, QLayout *layout);
    // The keyboard focus moved from `old` to `now`. A control that loses it because it was disabled or hidden (its
    // card left the selection, a scan ended) hands it to the card list, not to the next control in the chain: the
    // user did not move it, and Return anywhere but in the card list starts an offload.
    void focusMoved(QWidget *old, QWidget *now);

    MainWindowModel &m_model;
    QHBoxLayout *m_stages;
    QVBoxLayout *m_column;
    CardStageView *m_cardStage;
    FunnelArrow *m_cardArrow;
    QWidget *m_mediaStage;
    FunnelArrow *m_destinationArrow;
    QWidget *m_destinationStage;
    QWidget *m_offloadBar;
};
