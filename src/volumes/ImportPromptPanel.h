#pragma once

#include "scanning/CardVolume.h"
#include "volumes/ImportPrompter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A small floating window at the top right of the primary screen that offers one card for import: the application
// icon, the prompt title, "Import with Orvel?" and three answers. It stays above other windows and shows without
// taking focus from the application in front; several stack downwards, one per card.
class ImportPromptPanel
{
public:
    static constexpr int width = 340;
    static constexpr int margin = 10; // from the right and top edges of the screen's available area
    static constexpr int gap = 8;     // between stacked panels

    // Builds, sizes and places the window for stacking place `index` (0 at the top); shows nothing yet.
    ImportPromptPanel(const CardVolume &card, const QString &title, int index,
                      std::function<void(ImportPrompter::Choice)> onChoice);
    ~ImportPromptPanel();
    ImportPromptPanel(const ImportPromptPanel &) = delete;
    ImportPromptPanel &operator=(const ImportPromptPanel &) = delete;

    // Brings the window to the front without activating Orvel.
    void show();
    void close();

    QWidget *window() const { return m_panel; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *ignoreButton() const { return m_ignore; }
    QPushButton *dontAskButton() const { return m_dontAsk; }

private:
    void position(int index);

    QPointer<QWidget> m_panel;
    QLabel *m_title = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_ignore = nullptr;
    QPushButton *m_dontAsk = nullptr;
};
