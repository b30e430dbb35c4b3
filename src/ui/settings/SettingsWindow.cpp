#include "ui/settings/SettingsWindow.h"

#include "stores/AppSettings.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/CamerasSettingsView.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/PresetsSettingsView.h"
#include "ui/settings/FilesSettingsView.h"
#include "ui/settings/SettingsTabRouter.h"
#include "ui/settings/SettingsTabStrip.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/CloseKeys.h"
#include "ui/theme/ScreenFit.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWindow>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Stands in a tab whose pane has not been given to the window.
QWidget *placeholder(SettingsTab tab, QSize size)
{
    auto *pane = new QLabel(SettingsTabs::title(tab));
    pane->setAlignment(Qt::AlignCenter);
    pane->setForegroundRole(QPalette::PlaceholderText);
    pane->setFixedSize(size);
    return pane;
}

} // namespace

SettingsWindow::SettingsWindow(Sources sources, SettingsTabRouter &router, Parts parts, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_router(router),
      m_presetSetup(std::make_unique<ControllerPresetSetup>(sources.presets.controller))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Orvel Settings"));
    CloseKeys::install(this, CloseKeys::Escape::closes);
    ThemeEnvironment *theme = parts.theme ? parts.theme : ThemeEnvironment::of(this);
    if (parts.theme)
        parts.theme->attach(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    m_tabs = new SettingsTabStrip(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    for (SettingsTab tab : SettingsTabs::all())
        m_tabs->addTab(SettingsTabs::symbol(tab), SettingsTabs::title(tab));
    layout->addWidget(m_tabs, 0, Qt::AlignHCenter);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 0, Qt::AlignHCenter);
    // A shorter pane leaves the room below it empty.
    layout->addStretch(1);

    AppSettings &settings = sources.presets.settings;
    for (SettingsTab tab : SettingsTabs::all()) {
        QWidget *pane = nullptr;
        switch (tab) {
        case SettingsTab::general:
            pane = new GeneralSettingsView(settings, sources.loginItem, parts.general);
            break;
        case SettingsTab::appearance:
            pane = new AppearanceSettingsView(settings, *theme);
            break;
        case SettingsTab::files:
            pane = new FilesSettingsView(settings);
            break;
        case SettingsTab::presets:
            pane = new PresetsSettingsView(sources.presets, *m_presetSetup);
            break;
        case SettingsTab::naming:
            pane = placeholder(tab, {600, 620});
            break;
        case SettingsTab::destinations:
            pane = new DestinationsSettingsView(settings, sources.presets.destinations, sources.destination,
                                                parts.chooseFolder);
            break;
        case SettingsTab::cameras:
            pane = new CamerasSettingsView(sources.presets.cameras);
            break;
        }
        m_panes.insert(tab, pane);
        m_stack->addWidget(pane);
    }

    connect(m_tabs, &SettingsTabStrip::currentChanged, this, [this](int index) {
        if (index >= 0 && index < SettingsTabs::all().size())
            m_router.select(SettingsTabs::all().at(index));
    });
    connect(&m_router, &SettingsTabRouter::currentChanged, this, &SettingsWindow::show);
    show(m_router.current());
}

SettingsWindow::~SettingsWindow()
{
    // The panes go before the preset setup that the Presets pane uses.
    delete m_stack;
}

void SettingsWindow::setPane(SettingsTab tab, QWidget *pane)
{
    QWidget *old = m_panes.value(tab);
    const int index = int(SettingsTabs::all().indexOf(tab));
    m_stack->insertWidget(index, pane);
    m_panes.insert(tab, pane);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    if (m_current == tab) {
        m_stack->setCurrentWidget(pane);
        fitToPane();
    }
}

void SettingsWindow::show(SettingsTab tab)
{
    m_current = tab;
    {
        // Showing the stored pane is not a pick: the stored text stays as it is.
        m_tabs->setCurrentIndex(int(SettingsTabs::all().indexOf(tab)));
    }
    m_stack->setCurrentWidget(m_panes.value(tab));
    fitToPane();
}

void SettingsWindow::fitToPane()
{
    QWidget *pane = m_stack->currentWidget();
    // Only the selected pane takes part in the window's size.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        page->setSizePolicy(page == pane ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            page == pane ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    const auto paneSize = [](const QWidget *page) { return page->sizeHint().expandedTo(page->minimumSize()); };
    const QSize size = paneSize(pane);
    m_stack->setFixedSize(size);
    // The window is as wide as the selected pane but always as high as the tallest, so that the tabs do not make it
    // jump up and down as they are picked.
    int tallest = size.height();
    for (int i = 0; i < m_stack->count(); ++i)
        tallest = std::max(tallest, paneSize(m_stack->widget(i)).height());
    const int top = layout()->contentsMargins().top();
    setFixedSize(std::max(size.width(), m_tabs->sizeHint().width()), top + m_tabs->sizeHint().height() + tallest);
    // A taller pane grows the window downwards from where it stands: it must not run off the screen.
    ScreenFit::keepOnScreen(this);
}

void SettingsWindow::open()
{
    show(m_router.current());
    if (!m_placed)
        placeOnScreen();
    QWidget::show();
    ScreenFit::keepOnScreen(this);
    raise();
    activateWindow();
}

void SettingsWindow::placeOnScreen()
{
    m_placed = true;
    ScreenFit::placeNewWindow(this);
}

