#pragma once

#include "scanning/CardVolume.h"

class CardController;
class CardScanner;
class ModelWork;

// The selected card scanned again after its erase was refused while its session stays on screen, which the fresh one
// then replaces, unless the user started something with it meanwhile, the selection moved, or it holds a run's problems:
// what stopped the erase may be on the card now (a file that came meanwhile), and the row and the pane show the card as
// it is, not as it was when the user asked. Main thread only.
class CardRescan
{
public:
    CardRescan(CardController &cards, CardScanner &scanner, ModelWork &work)
        : m_cards(cards), m_scanner(scanner), m_work(work)
    {
    }

    void scanAgain(const CardVolume &card);

private:
    CardController &m_cards;
    CardScanner &m_scanner;
    ModelWork &m_work;
};
