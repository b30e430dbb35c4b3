#pragma once

#include "volumes/ImportPromptPresenter.h"

#include <QHash>
#include <QPointer>
#include <QString>

class ImportPromptPanel;

// Shows the import prompts as floating panels, stacked down from the top right of the screen, one per card path.
class ImportPromptPanels final : public ImportPromptPresenter
{
public:
    ImportPromptPanels() = default;
    ~ImportPromptPanels() override;
    ImportPromptPanels(const ImportPromptPanels &) = delete;
    ImportPromptPanels &operator=(const ImportPromptPanels &) = delete;

    // A new panel takes the place below those shown; a card's old panel still counts for its new one's place.
    void show(const CardVolume &card, const QString &title, Answer answer) override;
    void close(const QString &cardPath) override;

    // The panel shown for the card, if any.
    ImportPromptPanel *panel(const QString &cardPath) const;

private:
    QHash<QString, QPointer<ImportPromptPanel>> m_panels;
};
