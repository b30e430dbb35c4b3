#pragma once

#include <QAbstractButton>

// The chevron that opens and closes a row of the layout tree; Alt- or Shift-click for everything inside (many window
// managers take Alt-clicks for themselves).
class TreeDisclosure : public QAbstractButton
{
public:
    TreeDisclosure(bool expanded, QWidget *parent);

    // The last press asked for everything inside.
    bool isRecursive() const { return m_recursive; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_expanded;
    bool m_recursive = false;
};
