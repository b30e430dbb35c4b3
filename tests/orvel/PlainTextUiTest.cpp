#include "CardApp.h"

#include "app/ModelFixture.h"
#include "orvel/AppDelegate.h"
#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsTab.h"
#include "ui/settings/SettingsWindow.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

namespace {

// Names a user or a card could carry that a rich-text view would draw as markup, and an "&" a menu or button would
// take as its mnemonic.
const QString markup = QStringLiteral("<b>bold</b><img src=\"h.png\">");
const QString hostile = QStringLiteral("R&D ") + markup;

// Whether `text`, shown where Qt guesses the format (tooltips, labels in AutoText), would be drawn as rich text while
// it carries the hostile markup as written.
bool rendersMarkup(const QString &text, Qt::TextFormat format)
{
    if (!text.contains(markup))
        return false;
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

// Whether a menu entry's or button's text shows the hostile name with its "&" swallowed as a mnemonic.
bool swallowsAmpersand(const QString &text)
{
    return text.contains(markup) && !text.contains(QStringLiteral("R&&D"));
}

// Everything each widget of the application shows from the hostile names: tooltips, labels, buttons, actions and
// menus (rebuilt as they are when they open). One line per fault.
QStringList richTextFaults()
{
    QStringList faults;
    const auto where = [](const QObject *object) -> QString {
        return QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
    };
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            Q_EMIT menu->aboutToShow();
    }
    for (QWidget *widget : QApplication::allWidgets()) {
        if (rendersMarkup(widget->toolTip(), Qt::AutoText))
            faults << where(widget) + QStringLiteral(": tooltip ") + widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget); label && rendersMarkup(label->text(), label->textFormat()))
            faults << where(widget) + QStringLiteral(": label ") + label->text();
        // The buttons the style draws, where "&" marks the mnemonic (buttons of Orvel's own draw their text as is).
        const bool styled = qobject_cast<QPushButton *>(widget) || qobject_cast<QToolButton *>(widget) ||
                            qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget);
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && styled && swallowsAmpersand(button->text()))
            faults << where(widget) + QStringLiteral(": button ") + button->text();
        for (QAction *action : widget->actions()) {
            if (swallowsAmpersand(action->text()))
                faults << where(widget) + QStringLiteral(": action ") + action->text();
            if (rendersMarkup(action->toolTip(), Qt::AutoText))
                faults << where(widget) + QStringLiteral(": action tooltip ") + action->toolTip();
        }
    }
    faults.removeDuplicates();
    return faults;
}

// A user whose preset, favorite destination, project and ignore pattern all carry hostile names.
void giveHostileNames(AppModel &model)
{
    model.settings().setLastProject(hostile);
    FileRules rules = model.settings().fileRules();
    rules.ignorePatterns << hostile;
    model.settings().setFileRules(rules);
    const QString folder = QDir::temp().filePath(QStringLiteral("orvel-plain ") + markup);
    QDir().mkpath(folder);
    model.destinations().add(folder, hostile);
    OffloadPreset preset;
    preset.name = hostile;
    preset.folderTemplate = QStringLiteral("{date}/") + markup;
    preset.fileTemplate = QStringLiteral("{original}");
    preset.destinationPath = folder;
    model.presetController().applyPreset(model.presets().add(preset));
}

TEST(PlainText, TheAssembledWindowsShowHostileNamesAsTyped)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), giveHostileNames});
    // A card whose label is hostile too.
    card.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(4096, 'x'));
    mounts->mount(card.root(), hostile);
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    QCoreApplication::processEvents();
    QStringList faults = richTextFaults();
    // Every pane of the settings window, as the executable builds it.
    for (SettingsTab tab : SettingsTabs::all()) {
        app.delegate->settings().show(tab);
        QCoreApplication::processEvents();
        for (const QString &fault : richTextFaults())
            faults << SettingsTabs::title(tab) + QStringLiteral(" pane: ") + fault;
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
