#pragma once

#include "scanning/CardVolume.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the import prompts need of the application model: the settings they read, the cards mounted now, whether an
// offload or a format runs, and the two answers they carry out. The model implements it; the prompter holds it weakly.
class ImportHost
{
public:
    virtual ~ImportHost() = default;

    // "Ask to import when a card or drive is plugged in".
    virtual bool askToImport() const = 0;
    // The prompt style is the floating panel rather than a notification.
    virtual bool prefersPanelPrompts() const = 0;
    // The settings' destination folder when one is set, then every favorite destination's path in the store's order.
    virtual QStringList destinationPaths() const = 0;
    // The volume identities of the cards never to be asked about.
    virtual QSet<QString> ignoredImportIdentities() const = 0;
    // The volume watcher's cards.
    virtual QList<CardVolume> mountedCards() const = 0;
    // An offload is running.
    virtual bool isBusy() const = 0;
    // A card is being formatted.
    virtual bool isFormatting() const = 0;

    // Selects the card unless an offload or a format runs, and brings the main window forward.
    virtual void showForImport(const CardVolume &card) = 0;
    // Adds the card to the ignored import cards.
    virtual void ignoreImports(const CardVolume &card) = 0;
};
