#pragma once

#include "volumes/ImportPromptPresenter.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// A small floating window at the top right of the primary screen that offers one card for import: the application
// icon, the prompt title, "Import with Orvel?" and three answers. It stays above other windows and shows without
// taking focus from the application in front; several stack downwards, one per card. Return answers "Import"
// wherever the focus is inside it.
class ImportPromptPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int screenMargin = 10; // from the right and top edges of the screen's available area
    static constexpr int stackGap = 8;      // between stacked panels

    // Builds, sizes and places the window for stacking place `index` (0 at the top); shows nothing yet.
    ImportPromptPanel(const QString &title, int index, ImportPromptPresenter::Answer onChoice);

    QLabel *titleLabel() const { return m_title; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *ignoreButton() const { return m_ignore; }
    QPushButton *dontAskButton() const { return m_dontAsk; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void position(int index);

    ImportPromptPresenter::Answer m_onChoice;
    QLabel *m_title = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_ignore = nullptr;
    QPushButton *m_dontAsk = nullptr;
};
