/*
 * Lets the user edit three lists of the file rules: proxies, sidecars and ignore patterns. Each
 * editor reads its list from the settings and writes back a complete FileRules, and Restore
 * Defaults does the same with the standard rules. The fileRulesChanged signal then calls
 * refresh(), which redraws the editors, the notice about risky patterns and the state of the
 * restore button. The view holds no copy of the rules, so changes made elsewhere show up in the
 * same way.
 */
#include "ui/settings/FilesSettingsView.h"

#include "stores/AppSettings.h"
#include "ui/settings/EditableList.h"
#include "ui/settings/FormSection.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/ThemeControlTint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hands one list of the rules to an editor: read it from the settings, clean the whole new list and store only it.
struct RulesList
{
    // A pointer to member names the list inside FileRules, so the same pair of read and write
    // functions serves all three editors.
    QStringList FileRules::*list;
    QStringList (*clean)(const QStringList &);
};

} // namespace

FilesSettingsView::FilesSettingsView(AppSettings &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("filesPane"));
    auto *form = new SettingsForm;

    auto makeEditor = [this](RulesList rules, const QString &prompt, const QString &prefix,
                             EditableList::Clean clean, EditableList::Warning warning, QWidget *parent) {
        // The rules argument is captured by value: it ends with this call, while the editor calls
        // both functions for as long as it lives.
        return new EditableList([this, rules] { return m_settings.fileRules().*rules.list; },
                                [this, rules](const QStringList &items) {
                                    // Starts from the rules as they are now and replaces one list,
                                    // so the other lists keep their values. A FileRules built from
                                    // nothing would reset them.
                                    FileRules next = m_settings.fileRules();
                                    next.*rules.list = rules.clean(items);
                                    m_settings.setFileRules(next);
                                },
                                prompt, prefix, std::move(clean), std::move(warning), parent);
    };

    FormSection *proxies = form->addSection(QStringLiteral("Proxies"));
    // The dot is put before the text on the chips only; the editor doesn't add it to the entries
    // it writes. The empty braces mean no warning function, so no chip here is marked.
    m_proxies = makeEditor({&FileRules::proxyExtensions, &FileRules::cleanExtensions},
                           QStringLiteral("Add an extension, e.g. lrv"), QStringLiteral("."),
                           &FileRules::cleanExtension, {}, proxies->box());
    m_proxies->setObjectName(QStringLiteral("proxies"));
    proxies->addRow(m_proxies);
    proxies->setFooter(QStringLiteral("Low-res copies like GoPro .LRV and DJI .LRF go into a Proxies folder inside "
                                      "the shoot folder, named after their clip. They’re never treated as footage and "
                                      "never skipped on their own: they follow their clip."));

    FormSection *sidecars = form->addSection(QStringLiteral("Sidecars"));
    m_sidecars = makeEditor({&FileRules::sidecarExtensions, &FileRules::cleanExtensions},
                            QStringLiteral("Add an extension, e.g. thm"), QStringLiteral("."),
                            &FileRules::cleanExtension, {}, sidecars->box());
    m_sidecars->setObjectName(QStringLiteral("sidecars"));
    sidecars->addRow(m_sidecars);
    sidecars->setFooter(QStringLiteral("Thumbnails, metadata and telemetry (.THM, .XML, .SRT) go into a Sidecars "
                                       "folder. Audio recorded with a clip (.WAV) goes in the WAV folder with the "
                                       "clip’s name."));

    FormSection *ignore = form->addSection(QStringLiteral("Ignore List"));
    auto *ignoreBox = new QWidget(ignore->box());
    auto *ignoreLayout = new QVBoxLayout(ignoreBox);
    ignoreLayout->setContentsMargins(0, 0, 0, 0);
    // Patterns are shown as they are, without a prefix. The editor only looks at whether the
    // warning function returns a value and marks the chip; the sentence for the user comes from
    // riskNoticeText().
    m_ignore = makeEditor(
        {&FileRules::ignorePatterns, &FileRules::cleanPatterns}, QStringLiteral("Add a name or pattern, e.g. *.tmp"),
        QString(), &FilesSettingsView::cleanPattern,
        [](const QString &pattern) -> std::optional<QString> {
            if (FileRules::ignoresMainMedia(pattern))
                return QStringLiteral("matches photos or videos");
            return std::nullopt;
        },
        ignoreBox);
    m_ignore->setObjectName(QStringLiteral("ignoreList"));
    ignoreLayout->addWidget(m_ignore);
    m_risk = SettingsText::warning(QString(), QStringLiteral("riskNotice"), ignoreBox);
    ignoreLayout->addWidget(m_risk);
    ignore->addRow(ignoreBox);
    ignore->setFooter(QStringLiteral("Ignored files are never copied and don’t stop a card being ready to format. The "
                                     "card shows how many there are. Use * and ? as wildcards, or .ext for an "
                                     "extension."));

    auto *restoreRow = new QWidget(form);
    auto *restoreLayout = new QHBoxLayout(restoreRow);
    restoreLayout->setContentsMargins(0, 0, 0, 0);
    restoreLayout->addStretch(1);
    m_restore = new QPushButton(QStringLiteral("Restore Defaults"), restoreRow);
    m_restore->setObjectName(QStringLiteral("restoreDefaults"));
    restoreLayout->addWidget(m_restore);
    form->addWidget(restoreRow);
    form->finish();
    // Replaces the rules as a whole, in one change and without asking first.
    connect(m_restore, &QPushButton::clicked, this, [this] { m_settings.setFileRules(FileRules::standard()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsPane(form, 600, this));
    ThemeControlTint::apply(this);

    connect(&m_settings, &AppSettings::fileRulesChanged, this, &FilesSettingsView::refresh);
    // Comes after all editors, the notice and the button have been made, because refresh() uses
    // each of them without a check.
    refresh();
}

// One notice for all patterns that match main media, or an empty string if there are none, which
// refresh() takes as the sign to hide the line. If only the second of "*.tmp" and "*.mov" is
// flagged, the text begins "*.mov matches photos or videos."
QString FilesSettingsView::riskNoticeText(const QStringList &ignorePatterns)
{
    QStringList risky;
    for (const QString &pattern : ignorePatterns) {
        if (FileRules::ignoresMainMedia(pattern))
            risky.append(pattern);
    }
    if (risky.isEmpty())
        return {};
    return risky.join(QStringLiteral(", "))
           + QStringLiteral(" matches photos or videos. Those files won’t be offloaded, and formatting the card erases "
                            "them.");
}

// Compares the complete rules, not just one list. refresh() uses it to enable Restore Defaults
// only when there is something to restore.
bool FilesSettingsView::equalsStandard(const FileRules &rules)
{
    return rules == FileRules::standard();
}

// Fits the cleaning of a whole list to the single entry an editor hands over: the typed text goes
// in as a list of one. A typed pattern thus meets the same rules as the stored list. If nothing is
// left after cleaning, no value is returned, and the editor refuses the text and keeps it in the
// field.
std::optional<QString> FilesSettingsView::cleanPattern(const QString &typed)
{
    const QStringList cleaned = FileRules::cleanPatterns({typed});
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned.first();
}

// The way back from a write to the screen: an editor that has just written its list redraws only
// through here. All three are refreshed whichever list changed, which costs little because they
// keep the chips that still match. The notice and the restore button are worked out from one
// reading of the rules, so they agree with each other.
void FilesSettingsView::refresh()
{
    const FileRules rules = m_settings.fileRules();
    m_proxies->refresh();
    m_sidecars->refresh();
    m_ignore->refresh();
    const QString notice = riskNoticeText(rules.ignorePatterns);
    SettingsText::warningLabel(m_risk)->setText(notice);
    m_risk->setVisible(!notice.isEmpty());
    m_restore->setEnabled(!equalsStandard(rules));
}
