#include "ui/main/CardListView.h"

void CardListView::setHeld(int held)
{
    if (held == m_held)
        return;
    m_held = held;
    // The viewport keeps its size and only moves: nothing is laid out again, and the list clips what runs past it.
    setViewportMargins(0, held, 0, -held);
}
