/*
 * Builds a form of theme swatches, a small preview, an appearance switch and two media options,
 * and keeps it in step with AppSettings. Control runs in a circle: a click writes a setting, a
 * change signal from the settings or the theme environment calls refresh(), and refresh() sets the
 * controls from the stored values. A new theme takes a detour through the environment, which is
 * handed the write to run as part of a crossfade.
 */
#include "ui/settings/AppearanceSettingsView.h"

#include "ui/settings/ChipFlowLayout.h"
#include "ui/settings/FormSection.h"
#include "ui/settings/SettingsPane.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/SegmentButton.h"
#include "ui/theme/ShimmerProgressBar.h"
#include "ui/theme/ThemeControlTint.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/ThemeSwatch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Both references are kept, so the settings and the environment must outlive the view's use of
// them. The signals are connected and refresh() is called last, because refresh() uses the member
// widgets without checking that they have been created.
AppearanceSettingsView::AppearanceSettingsView(AppSettings &settings, ThemeEnvironment &environment, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_environment(environment)
{
    setObjectName(QStringLiteral("appearancePane"));
    auto *form = new SettingsForm;

    FormSection *theme = form->addSection(QStringLiteral("Theme"));
    auto *grid = new QWidget(theme->box());
    grid->setObjectName(QStringLiteral("swatches"));
    auto *flow = new ChipFlowLayout(grid, 12);
    flow->setContentsMargins(0, 4, 0, 4);
    for (const ThemePalette &palette : ThemePalette::all()) {
        auto *swatch = new ThemeSwatch(palette, false, grid);
        swatch->setToolTip(palette.name);
        // Six swatches and the five gaps between them take 6 * 70 + 5 * 12 = 480 pixels.
        swatch->setFixedWidth(70); // six to a row in the pane, the narrowest column the grid allows
        flow->addWidget(swatch);
        m_swatches.insert(palette.id, swatch);
        // The handler captures a copy of the id, since the loop's palette reference is gone by the
        // time of a click.
        const ThemeID id = palette.id;
        connect(swatch, &ThemeSwatch::clicked, this, [this, id] { chooseTheme(id); });
    }
    theme->addRow(grid);

    auto *preview = new QWidget(theme->box());
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    auto *previewLabel = new QLabel(QStringLiteral("Preview"), preview);
    previewLabel->setForegroundRole(QPalette::PlaceholderText);
    previewRow->addWidget(previewLabel);
    previewRow->addStretch(1);
    auto *bar = new ShimmerProgressBar(preview);
    bar->setFraction(0.62);
    bar->setShimmering(true);
    bar->setFixedWidth(140);
    previewRow->addWidget(bar);
    auto *button = new ThemeProminentButton(QStringLiteral("Offload 12 Files"), preview);
    button->setObjectName(QStringLiteral("previewButton"));
    // A picture of the button, not a button: clicks fall through and it takes no focus.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(QString());
    previewRow->addWidget(button);
    theme->addRow(preview);
    // The footer starts without text; refresh() writes it through the label kept here, as the
    // wording depends on the current theme.
    theme->setFooter(QString());
    m_themeFooter = theme->footerLabel();

    FormSection *appearance = form->addSection(QStringLiteral("Appearance"));
    auto *segments = new QWidget(appearance->box());
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_appearance = new QButtonGroup(this);
    // Checking one segment unchecks the others, so refresh() only has to check the chosen one.
    m_appearance->setExclusive(true);
    const std::pair<AppAppearance, QString> choices[] = {{AppAppearance::system, QStringLiteral("System")},
                                                        {AppAppearance::light, QStringLiteral("Light")},
                                                        {AppAppearance::dark, QStringLiteral("Dark")}};
    for (const auto &[value, text] : choices) {
        auto *choice = new SegmentButton(segments);
        choice->setText(text);
        choice->setObjectName(QStringLiteral("appearance_") + SettingsValues::rawValue(value));
        // The enum value doubles as the button id: idClicked hands it back for the cast below, and
        // appearanceButton() looks the button up by it.
        m_appearance->addButton(choice, int(value));
        segmentRow->addWidget(choice);
    }
    // idClicked follows a click but not setChecked(), so refresh() can check a segment without
    // writing the setting again.
    connect(m_appearance, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.setAppearance(AppAppearance(id)); });
    appearance->addLabelledRow(QStringLiteral("Appearance"), segments);

    FormSection *media = form->addSection(QStringLiteral("Media"));
    m_layout = new QComboBox(media->box());
    m_layout->setObjectName(QStringLiteral("mediaLayout"));
    // Each item carries its enum value as an int. The handler and refresh() go by that value and
    // not by the position, so the items can be reordered.
    m_layout->addItem(QStringLiteral("List"), int(MediaLayout::list));
    m_layout->addItem(QStringLiteral("Grid"), int(MediaLayout::grid));
    // activated is sent for the user's choice only, not for setCurrentIndex().
    connect(m_layout, &QComboBox::activated, this,
            [this](int index) { m_settings.setMediaLayout(MediaLayout(m_layout->itemData(index).toInt())); });
    media->addLabelledRow(QStringLiteral("Show files as"), m_layout);
    m_thumbnails = new QCheckBox(QStringLiteral("Show thumbnails in the list"), media->box());
    m_thumbnails->setObjectName(QStringLiteral("listThumbnails"));
    // Unlike the two signals above, toggled is also sent when code changes the box, which is why
    // refresh() blocks signals around it.
    connect(m_thumbnails, &QCheckBox::toggled, this, [this](bool on) { m_settings.setShowListThumbnails(on); });
    media->addRow(m_thumbnails);
    media->setFooter(QStringLiteral("Select files and press Space to preview them. Thumbnails are only read from the "
                                    "card, never written to it."));
    form->finish();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsPane(form, 600, this));
    ThemeControlTint::apply(this);

    // The loop works because the four signals have the same member pointer type; a signal with
    // other parameters needs its own connect.
    for (auto signal : {&AppSettings::themeIDChanged, &AppSettings::appearanceChanged,
                        &AppSettings::mediaLayoutChanged, &AppSettings::showListThumbnailsChanged})
        connect(&m_settings, signal, this, &AppearanceSettingsView::refresh);
    connect(&m_environment, &ThemeEnvironment::themeChanged, this, &AppearanceSettingsView::refresh);
    refresh();
}

// Choosing the theme already in use calls the setter directly, so no fade is laid over windows
// whose theme stays the same.
void AppearanceSettingsView::chooseTheme(ThemeID id)
{
    if (id == m_settings.themeID()) {
        m_settings.setThemeID(id);
        return;
    }
    // The new theme recolours every open window at once; each window's look before it lies over it and fades away,
    // all on the one curve, so the main window behind Settings changes with it rather than a step ahead.
    m_environment.crossfadeWindows([this, id] { m_settings.setThemeID(id); },
                                   MotionCurve::easeInOut(themeFadeSeconds));
}

// Fades are looked up by top-level window, hence window() rather than this pane.
Crossfade *AppearanceSettingsView::themeFade() const
{
    return m_environment.fadeOver(window());
}

// Gives null for a value that has no segment, which refresh() checks for.
QAbstractButton *AppearanceSettingsView::appearanceButton(AppAppearance appearance) const
{
    return m_appearance->button(int(appearance));
}

QString AppearanceSettingsView::themeDescription(bool plain)
{
    return plain ? QStringLiteral("High contrast is on, so Orvel uses solid colours from the theme instead of "
                                  "gradients.")
                 : QStringLiteral("Default is neutral black and white. The colour themes tint the buttons, progress, "
                                  "highlights and the window’s background.");
}

// Runs after any change to the settings or theme, including changes made by this view's own
// controls, so it must not write a setting itself.
void AppearanceSettingsView::refresh()
{
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        it.value()->setSelected(it.key() == m_settings.themeID());
    if (QAbstractButton *chosen = appearanceButton(m_settings.appearance()))
        chosen->setChecked(true);
    {
        // Without the blockers, setChecked() would send toggled and write the setting back while
        // it is only being displayed.
        const QSignalBlocker a(m_layout), b(m_thumbnails);
        m_layout->setCurrentIndex(m_layout->findData(int(m_settings.mediaLayout())));
        m_thumbnails->setChecked(m_settings.showListThumbnails());
    }
    // The option concerns the list alone, so the grid disables it; its check mark still shows the
    // stored value.
    m_thumbnails->setEnabled(m_settings.mediaLayout() != MediaLayout::grid);
    m_themeFooter->setText(themeDescription(m_environment.theme().isPlain));
}
