/*
 * Builds a small offload window for a theme and appearance, moves its animations to fixed moments
 * and paints it into an image, with no real time involved. buildCell() makes the widget tree and
 * records a clock and environment for each part that needs its own time. renderCell() then runs
 * those clocks, opens the hint and paints the cell, with the popover on top. render() places four
 * such cells in a two by two sheet. The order is fixed: clocks first, then the popover, then
 * painting.
 */
#include "ThemeGallery.h"

#include "ui/theme/CompletionBurst.h"
#include "ui/theme/CountPill.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/DrawnCheckmark.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/FunnelArrow.h"
#include "ui/theme/InfoHint.h"
#include "ui/theme/ShimmerProgressBar.h"
#include "ui/theme/StagePanel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeBackground.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/ThemeResolution.h"
#include "ui/theme/ThemeSwatch.h"
#include "ui/theme/ThemeWatcher.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ThemeGallery {

namespace {

// In logical pixels. Two by two cells make a sheet of 1320 by 940, which at a device pixel ratio
// of 2 is 2640 by 1880 real pixels.
constexpr QSize cellSize{660, 470};
// All clocks start at this one time, so nothing in the picture depends on when it is made.
constexpr double start = 800000000.0;

// The handles for moving one environment's time by hand. Neither pointer owns anything: the
// environment holds the clock and is itself a child of the widget it was made for, so both are
// valid only while that widget lives.
struct Frozen
{
    ManualFrameClock *clock;
    ThemeEnvironment *environment;
};

// Gives a widget an environment whose time stands still until run() moves it. The widget becomes
// the environment's parent, which renderCell() relies on to find its way back from environment to
// widget.
Frozen freeze(QWidget *root, ThemeID theme, AppAppearance appearance, double time)
{
    auto clock = std::make_unique<ManualFrameClock>(time);
    // Taken before the move below, after which the unique_ptr is empty.
    ManualFrameClock *raw = clock.get();
    auto *environment = new ThemeEnvironment(std::move(clock), FrameTicker::Mode::manual, root);
    environment->setThemeID(theme);
    environment->setAppearance(appearance);
    environment->attach(root);
    return {raw, environment};
}

// Plays the given time in frames of a sixtieth of a second, so that animations pass through the
// same steps on every run. A time between two frames runs on to the next one, and zero runs no
// frame. For example, 0.1 seconds takes about 6 frames.
void run(Frozen frozen, double seconds)
{
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
        // The clock moves before the tick, because the tick lets the animations read the new time.
        frozen.clock->advance(1.0 / 60.0);
        frozen.environment->ticker().tick();
    }
}

// The colour is fixed here from the dark flag and does not follow a theme change, which is enough
// for a cell that keeps one theme.
QLabel *text(const QString &content, const QFont &font, bool secondary, bool dark, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    // Keeps Qt from guessing that a text is rich text and interpreting its characters as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary ? SystemColors::secondary(dark) : SystemColors::label(dark));
    label->setPalette(palette);
    return label;
}

// A media tile that paints itself.
class Tile : public QWidget
{
public:
    // The size is fixed because paintEvent() places its parts by fixed offsets: the thumbnail
    // covers 6 to 50 from the top and the name 54 to 70, within a height of 74.
    explicit Tile(QWidget *parent) : QWidget(parent), m_theme(this)
    {
        setFixedSize(96, 74);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read anew at each paint, so the tile shows the theme of whichever environment it sits
        // under at that time.
        const ResolvedTheme &theme = m_theme.theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF thumb(6, 6, width() - 12, 44);
        QLinearGradient gradient(thumb.topLeft(), thumb.bottomRight());
        gradient.setColorAt(0, hexColor(theme.placeholder(0.2)));
        gradient.setColorAt(1, hexColor(theme.placeholder(0.9)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(thumb, 7, 7);
        painter.setFont(TextStyles::caption());
        painter.setPen(SystemColors::label(theme.isDark));
        painter.drawText(QRectF(0, 54, width(), 16), Qt::AlignCenter, QStringLiteral("A001C003.MOV"));
    }

private:
    ThemeWatcher m_theme;
};

// Returns the root without a parent, so the caller must delete it; everything else in the cell
// belongs to it. The root's own clock is the first entry in `frozen` and the three burst holders
// follow, an order that renderCell() depends on. `hint` is set to the button whose popover is to
// be opened later.
QWidget *buildCell(ThemeID theme, AppAppearance appearance, QList<Frozen> &frozen, InfoHint *&hint)
{
    const bool dark = appearance == AppAppearance::dark;
    auto *root = new ThemeBackground;
    // Lets show() lay out and polish the widgets as usual without a window appearing on the
    // screen.
    root->setAttribute(Qt::WA_DontShowOnScreen);
    root->resize(cellSize);
    // Done before any child exists, so the themed children find the frozen environment once they
    // are in the tree.
    frozen.append(freeze(root, theme, appearance, start));

    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    column->addWidget(text(ThemePalette::palette(theme).name + (dark ? QStringLiteral(" · dark") : QStringLiteral(" · light")),
                           TextStyles::caption(QFont::DemiBold), true, dark));

    // The funnel: a finished card, the media stage needing the user, a destination still to come.
    auto *funnel = new QHBoxLayout;
    funnel->setSpacing(0);
    auto *card = new StagePanel(1, QStringLiteral("Card"), StageState::done);
    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(4);
    cardColumn->addWidget(text(QStringLiteral("EOS_DIGITAL"), TextStyles::body(QFont::DemiBold), false, dark));
    auto *size = new CountUpText([](double v) -> QString { return QString::number(v, 'f', 1) + QStringLiteral(" GB"); });
    size->setFont(TextStyles::callout());
    size->setTextColor(SystemColors::secondary(dark));
    size->setValue(58.4);
    cardColumn->addWidget(size);
    cardColumn->addStretch(1);
    card->setContent(cardContent);
    card->setFixedWidth(170);

    auto *media = new StagePanel(2, QStringLiteral("Media"), StageState::active);
    auto *mediaContent = new QWidget;
    auto *mediaColumn = new QVBoxLayout(mediaContent);
    mediaColumn->setContentsMargins(0, 0, 0, 0);
    mediaColumn->setSpacing(10);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    // The three counts add up to the 339 files named in the progress text and on the button below:
    // 24 + 312 + 3.
    pills->addWidget(new CountPill(QStringLiteral("24"), QStringLiteral("film")));
    pills->addWidget(new CountPill(QStringLiteral("312"), QStringLiteral("photo")));
    pills->addWidget(new CountPill(QStringLiteral("3"), QStringLiteral("waveform"), SystemColors::green(dark)));
    pills->addStretch(1);
    mediaColumn->addLayout(pills);
    auto *bar = new ShimmerProgressBar;
    // Matches the text below it: 210 of 339 files is about 0.62.
    bar->setFraction(0.62);
    bar->setShimmering(true);
    mediaColumn->addWidget(bar);
    // The number shown may be a fraction while it counts, so it is rounded to whole files.
    auto *remaining = new CountUpText([](double v) -> QString { return QString::number(qRound(v)) + QStringLiteral(" of 339 files"); });
    remaining->setFont(TextStyles::caption());
    remaining->setTextColor(SystemColors::secondary(dark));
    remaining->setValue(210);
    mediaColumn->addWidget(remaining);
    mediaColumn->addStretch(1);
    media->setContent(mediaContent);

    auto *destination = new StagePanel(3, QStringLiteral("Destination"), StageState::pending);
    destination->setContent(text(QStringLiteral("Choose a folder"), TextStyles::callout(), true, dark));
    destination->setFixedWidth(170);

    funnel->addWidget(card);
    funnel->addWidget(new FunnelArrow(true, true));
    // Only the media panel stretches. The two outer panels keep their 170 pixels, and the arrows
    // fill the gaps, since the row has no spacing.
    funnel->addWidget(media, 1);
    funnel->addWidget(new FunnelArrow(false, false));
    funnel->addWidget(destination);
    column->addLayout(funnel, 1);

    // Actions.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *offload = new ThemeProminentButton(QStringLiteral("Offload 339 Files"));
    offload->setControlSize(ThemeProminentButton::ControlSize::large);
    actions->addWidget(offload);
    actions->addWidget(new ThemeProminentButton(QStringLiteral("Choose…")));
    auto *format = new ThemeProminentButton(QStringLiteral("Format Card"));
    // Shows the disabled look beside the two enabled buttons.
    format->setEnabled(false);
    actions->addWidget(format);
    actions->addSpacing(12);
    actions->addWidget(text(QStringLiteral("Quick dump"), TextStyles::callout(), false, dark));
    hint = new InfoHint(QStringLiteral("Copies everything into one dated folder, without the folder template."),
                        QStringLiteral("Quick dump"));
    actions->addWidget(hint);
    actions->addStretch(1);
    column->addLayout(actions);

    // The theme swatches, with this cell's theme chosen.
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(2);
    for (const ThemePalette &palette : ThemePalette::all())
        swatches->addWidget(new ThemeSwatch(palette, palette.id == theme));
    swatches->addStretch(1);
    column->addLayout(swatches);

    // Completion: the check mark, the burst at three moments, and a tile under the pointer.
    auto *done = new QHBoxLayout;
    done->setSpacing(6);
    // The check mark and the bursts take their colours as constructor arguments, so the theme is
    // resolved here from the same theme and appearance as the environment. A plain theme fills the
    // check mark with the single accent colour, any other with its progress gradient.
    const ResolvedTheme resolved = ThemeResolution::resolve(theme, appearance, {});
    auto *check = new DrawnCheckmark(resolved.isPlain ? QBrush(resolved.accent())
                                                      : DrawnCheckmark::gradientFill(resolved.progressColors()),
                                     hexColor(resolved.onAccent()), 30);
    done->addWidget(check, 0, Qt::AlignVCenter);
    for (double moment : {0.25, 0.4, 0.6}) {
        // Each burst gets a holder with an environment of its own. The nearest environment wins,
        // so the burst follows its holder's clock and not the root's, and three moments of one
        // animation can stand side by side.
        auto *holder = new QWidget;
        holder->setFixedSize(CompletionBurst::extent, CompletionBurst::extent);
        frozen.append(freeze(holder, theme, appearance, start));
        (void)new CompletionBurst(hexColor(resolved.burst()), holder);
        // Kept on the holder for renderCell(), which knows only the environment and reaches the
        // holder as its parent.
        holder->setProperty("galleryMoment", moment);
        done->addWidget(holder);
    }
    done->addSpacing(10);
    auto *tile = new Tile(nullptr);
    done->addWidget(tile, 0, Qt::AlignVCenter);
    auto *restingTile = new Tile(nullptr);
    done->addWidget(restingTile, 0, Qt::AlignVCenter);
    done->addStretch(1);
    column->addLayout(done);

    // Showing and then delivering the posted events settles the layout now, as no event loop runs
    // in between.
    root->show();
    QCoreApplication::sendPostedEvents();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tile, &enter);
    return root;
}

} // namespace

// Makes one finished picture and deletes the widgets on return; the image holds its own pixels and
// does not need them.
QImage renderCell(ThemeID theme, AppAppearance appearance, qreal devicePixelRatio)
{
    QList<Frozen> frozen;
    InfoHint *hint = nullptr;
    std::unique_ptr<QWidget> cell(buildCell(theme, appearance, frozen, hint));
    // Let one-shot animations finish (the burst holders each stop at their own moment) and put the shimmer mid-way.
    run(frozen[0], 1.95);
    // Starts at 1 because entry 0 is the root, which has already run its 1.95 seconds. The others
    // belong to the burst holders and each run for their own moment, for example 0.25 seconds or
    // about 15 frames.
    for (qsizetype i = 1; i < frozen.size(); ++i) {
        const double moment = frozen[i].environment->parent()->property("galleryMoment").toDouble();
        run(frozen[i], moment);
    }
    // Clicked after the clocks have run, so the popover is opened over the settled cell.
    // Delivering the posted events lets it take its size and place before it is painted.
    hint->click();
    QCoreApplication::sendPostedEvents();

    // The image has real pixels, 1320 by 940 at a ratio of 2. With the ratio set on it, painting
    // still uses the cell's logical coordinates.
    QImage image(cell->size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    cell->render(&image);
    // The popover is painted separately and laid over the cell at its place on the screen,
    // converted to the cell's coordinates. Without a popover the cell is returned as it is.
    if (QWidget *popover = hint->popover()) {
        QPainter painter(&image);
        const QPoint at = cell->mapFromGlobal(popover->pos());
        QImage picture(popover->size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(devicePixelRatio);
        picture.fill(Qt::transparent);
        // Without the flag for the window background, the parts the popover leaves unpainted stay
        // transparent and the cell shows through.
        popover->render(&picture, {}, {}, QWidget::DrawChildren);
        painter.drawImage(at, picture);
    }
    return image;
}

QImage render(qreal devicePixelRatio)
{
    // The order decides the places in the sheet: the first two fill the upper row, so the light
    // and dark Default cells stand side by side.
    const QList<std::pair<ThemeID, AppAppearance>> cells{
        {ThemeID::standard, AppAppearance::light},
        {ThemeID::standard, AppAppearance::dark},
        {ThemeID::aurora, AppAppearance::light},
        {ThemeID::twilight, AppAppearance::dark},
    };
    QImage sheet(QSize(cellSize.width() * 2, cellSize.height() * 2) * devicePixelRatio,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(devicePixelRatio);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < cells.size(); ++i) {
        const QImage cell = renderCell(cells[i].first, cells[i].second, devicePixelRatio);
        // The remainder gives the column and the quotient the row: cell 3 goes to (660, 470).
        // Positions are logical, because the sheet and the cell carry the same pixel ratio.
        painter.drawImage(QPoint((i % 2) * cellSize.width(), (i / 2) * cellSize.height()), cell);
    }
    return sheet;
}

} // namespace ThemeGallery
