/*
 * Lays out the General pane and ties its controls to AppSettings in both directions. A click goes
 * straight to a setter, and the settings' change signals lead to refresh(), which reads the values
 * again, so a change made elsewhere shows here too. The constructor makes the controls first, then
 * connects the change signals and calls refresh() last, because refresh() touches the toggles and
 * the slider without checking that they exist. The tray section looks after its own controls, and
 * the update section and the credits can come from functions the caller passes in.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "stores/AppSettings.h"
#include "ui/settings/FormSection.h"
#include "ui/settings/MenuBarSettingsSection.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/ShortClipSlider.h"
#include "ui/theme/ThemeControlTint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// One checkbox of the first section. The symbol is both the picture beside it and the end of its
// object name, as in "category_film", so two rows with the same symbol would share a name.
struct CategoryRow
{
    MediaCategory category;
    const char *text;
    const char *symbol;
};

// The order here is the order on screen. The labels hold characters outside ASCII and are read as
// UTF-8; the symbols are plain ASCII, so Latin-1 will do for them.
constexpr CategoryRow categoryRows[] = {
    {MediaCategory::video, "Video (MP4, MOV, MXF, BRAW, R3D…)", "film"},
    {MediaCategory::photo, "Photos (JPG, HEIC, RAW, DNG…)", "photo"},
    {MediaCategory::audio, "Audio (WAV, MP3, M4A…)", "waveform"},
    {MediaCategory::other, "Other files (proxies, XML, metadata…)", "doc"},
};

} // namespace

GeneralSettingsView::GeneralSettingsView(AppSettings &settings, LoginItem &loginItem, Options options, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("generalPane"));
    auto *form = new SettingsForm;

    FormSection *files = form->addSection(QStringLiteral("Files to Offload"));
    for (const CategoryRow &row : categoryRows) {
        auto *line = new QWidget(files->box());
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new ToneSymbol(QString::fromLatin1(row.symbol), 14, line);
        icon->setTone(ToneSymbol::Tone::accent);
        auto *toggle = new QCheckBox(QString::fromUtf8(row.text), line);
        toggle->setObjectName(QStringLiteral("category_") + QString::fromLatin1(row.symbol));
        layout->addWidget(toggle, 1);
        layout->addWidget(icon);
        files->addRow(line);
        // Kept by category for refresh() and categoryToggle(); a category without a row here gives
        // a null toggle.
        m_categories.insert(row.category, toggle);
        // Each handler holds its own copy of the category but only a reference to the settings,
        // which therefore have to outlive the pane.
        const MediaCategory category = row.category;
        connect(toggle, &QCheckBox::toggled, this,
                [&settings, category](bool on) { settings.setCategory(category, on); });
    }
    files->setFooter(QStringLiteral("Sidecars (like C0001M01.XML) and proxies (like GoPro .LRV) get their clip’s name "
                                    "and their own folders when Other is on. Change the lists and the ignore list in "
                                    "the Files tab."));

    FormSection *shortClips = form->addSection(QStringLiteral("Short Clips"));
    m_shortClips = new ShortClipSlider([&settings] { return settings.shortClipSliderSeconds(); },
                                       [&settings](qint64 seconds) {
                                           // The threshold first, then the switch: each is published and stored.
                                           if (seconds >= 1) {
                                               // With 3 stored and skipping off, choosing 5
                                               // publishes the 5 while skipping is still off and
                                               // then turns it on. The other way round, listeners
                                               // would for a moment see clips skipped at the old 3.
                                               settings.setShortClipSeconds(seconds);
                                               settings.setSkipShortClips(true);
                                           } else {
                                               // Zero means off. Only the switch is written, and no
                                               // zero is stored as a threshold.
                                               settings.setSkipShortClips(false);
                                           }
                                       });
    m_shortClips->setFixedWidth(290);
    shortClips->addLabelledRow(QStringLiteral("Skip videos shorter than"), m_shortClips);
    shortClips->setFooter(QStringLiteral("Off keeps every clip. Accidental takes stay on the card, with their sidecars "
                                         "and proxies. Include them from the Media list any time. Clips whose length "
                                         "can’t be read (like BRAW or R3D) are always offloaded."));

    FormSection *after = form->addSection(QStringLiteral("After Offload"));
    m_eject = new QCheckBox(QStringLiteral("Eject card after offload"));
    m_eject->setObjectName(QStringLiteral("eject"));
    // The checkbox and its caption share one widget so that they count as a single row and
    // addRow() puts no divider between them. The checkboxes are made without a parent; the layouts
    // they are added to give them one.
    auto *ejectBox = new QWidget;
    auto *ejectLayout = new QVBoxLayout(ejectBox);
    ejectLayout->setContentsMargins(0, 0, 0, 0);
    ejectLayout->setSpacing(4);
    ejectLayout->addWidget(m_eject);
    ejectLayout->addWidget(SettingsText::caption(QStringLiteral("Only when every file was copied and verified.")));
    after->addRow(ejectBox);
    m_sound = new QCheckBox(QStringLiteral("Play a sound when an offload finishes"));
    m_sound->setObjectName(QStringLiteral("sound"));
    after->addRow(m_sound);
    connect(m_eject, &QCheckBox::toggled, this, [&settings](bool on) { settings.setEjectAfterOffload(on); });
    connect(m_sound, &QCheckBox::toggled, this, [&settings](bool on) { settings.setPlaySuccessSound(on); });

    m_menuBar = new MenuBarSettingsSection(settings, loginItem, options.trayAvailable, form);
    form->addWidget(m_menuBar);

    // Without the function m_updateSection stays null, so callers of updateSection() have to allow
    // for that. A function that is set must return a widget, since the result is used at once.
    if (options.updateSection) {
        m_updateSection = options.updateSection(form);
        m_updateSection->setObjectName(QStringLiteral("updateSection"));
        form->addWidget(m_updateSection);
    }

    if (options.credits) {
        m_credits = options.credits(form);
    } else {
        // A version of "1.2" gives "Orvel 1.2"; with no version set, the name stands alone without
        // a trailing space.
        const QString version = QCoreApplication::applicationVersion();
        QLabel *credits = SettingsText::caption(
            version.isEmpty() ? QStringLiteral("Orvel") : QString(QStringLiteral("Orvel ") + version), form);
        credits->setAlignment(Qt::AlignHCenter);
        m_credits = credits;
    }
    m_credits->setObjectName(QStringLiteral("credits"));
    form->addWidget(m_credits);
    form->finish();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsPane(form, 600, this));
    ThemeControlTint::apply(this);

    // The signals can share one loop because they have the same type; a signal with other
    // parameters needs a connect of its own.
    for (auto signal : {&AppSettings::includedCategoriesChanged, &AppSettings::skipShortClipsChanged,
                        &AppSettings::shortClipSecondsChanged, &AppSettings::ejectAfterOffloadChanged,
                        &AppSettings::playSuccessSoundChanged})
        connect(&settings, signal, this, &GeneralSettingsView::refresh);
    refresh();
}

// Copies the stored values into the controls. With only video and audio included, those two boxes
// end up checked and the photo and other boxes unchecked, whatever they showed before.
void GeneralSettingsView::refresh()
{
    const AppSettings &settings = m_settings;
    const QSet<MediaCategory> included = settings.includedCategories();
    for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it) {
        // setChecked() emits toggled when the state changes, and that would write the value just
        // read back into the settings. The blocker lasts for one turn of the loop.
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(included.contains(it.key()));
    }
    m_shortClips->refresh();
    const QSignalBlocker a(m_eject), b(m_sound);
    m_eject->setChecked(settings.ejectAfterOffload());
    m_sound->setChecked(settings.playSuccessSound());
}
