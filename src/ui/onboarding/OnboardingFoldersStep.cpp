/*
 * Builds the page on which a folder template is shaped by clicking, and keeps its tree in step
 * with the draft in the store. Starters, the folder menu, token rows, level rows and the remove
 * button share one path: `current()` pairs the draft with the selected level, an
 * `OnboardingFolderEdits` call works out the next pair, and `apply()` takes it over. A changed
 * draft comes back through `draftChanged` to `refresh()`, which discards the tree rows and builds
 * new ones; when the draft is unchanged, `apply()` calls `refresh()` itself. The widgets in the
 * unnamed namespace paint and forward clicks, and keep no draft of their own.
 */
#include "ui/onboarding/OnboardingFoldersStep.h"

#include "app/onboarding/OnboardingStore.h"
#include "app/onboarding/OnboardingTexts.h"
#include "engine/FolderTemplateEditor.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingChip.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/OnboardingTemplateStep.h"
#include "ui/onboarding/TemplatePills.h"
#include "ui/onboarding/TokenPill.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {

using P = OnboardingPalette;

// A symbol drawn at a fixed size.
class SymbolView : public QWidget
{
public:
    SymbolView(const QString &symbol, const QColor &color, qreal size, const OnboardingMetrics &metrics,
               QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_color(color), m_size(metrics.px(size))
    {
        // Rounded up, so a fractional scaled size still fits inside the whole-pixel widget.
        setFixedSize(int(std::ceil(m_size)), int(std::ceil(m_size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Symbol::paint(painter, QRectF(rect()), m_symbol, m_color, m_size);
    }

private:
    QString m_symbol;
    QColor m_color;
    qreal m_size;
};

// One row of the schematic tree: symbol, content, optional chip; highlighted when selected.
class TreeRow : public QWidget
{
public:
    // Takes over `content`, which may arrive without a parent; an empty `chip` leaves the right
    // end free for widgets that a subclass appends.
    TreeRow(int depth, const QString &symbol, QWidget *content, const QString &chip, bool selected,
            const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark), m_selected(selected)
    {
        setFixedHeight(metrics.ipx(36));
        auto *row = new QHBoxLayout(this);
        // Each depth indents by 18 units on top of a base of 10, before scaling: depth 0 starts at
        // 10, depth 2 at 46.
        row->setContentsMargins(metrics.ipx(10 + 18 * depth), 0, metrics.ipx(8), 0);
        row->setSpacing(metrics.ipx(8));
        const P palette{dark};
        row->addWidget(new SymbolView(symbol,
                                      symbol == QStringLiteral("folder.fill") ? palette.folderBlue() : palette.faint(),
                                      15, metrics, this));
        content->setParent(this);
        row->addWidget(content);
        row->addStretch(1);
        if (!chip.isEmpty())
            row->addWidget(new OnboardingChip(chip, false, metrics, dark, this));
    }
    // The cast relies on the constructor having installed a QHBoxLayout; a subclass must not
    // replace the layout.
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(P::accent(0.6), 1));
        painter.setBrush(m_dark ? P::white(0.08) : P::black(0.06));
        // The half-pixel inset centres the one-pixel pen inside the widget, so the outline isn't
        // cut off at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_metrics.px(7), m_metrics.px(7));
    }

    OnboardingMetrics m_metrics;
    bool m_dark;
    bool m_selected;
};

// A level row: clicks toggle its selection; its context menu moves and removes it.
class LevelRow : public TreeRow
{
public:
    // Depth is `index + 1` because the root row sits at depth 0. `index` and `count` are fixed for
    // the row's life, which works because `refresh()` makes new rows after each change.
    LevelRow(OnboardingFoldersStep *page, int index, int count, const QString &level, bool selected,
             const OnboardingMetrics &metrics, bool dark)
        : TreeRow(index + 1, QStringLiteral("folder.fill"), new TemplatePills(level, 12, metrics, dark), QString(),
                  selected, metrics, dark, nullptr),
          m_page(page), m_index(index), m_count(count)
    {
        setObjectName(QStringLiteral("level-%1").arg(index));
        setAccessibleName(level);
        setCursor(Qt::PointingHandCursor);
        if (selected) {
            // Runs only inside this constructor, so capturing by reference is enough here; the
            // click handler outlives it and therefore copies `page`, `index` and `delta`.
            const auto arrow = [&](const QString &symbol, int delta, bool enabled) {
                auto *button = new QToolButton(this);
                button->setObjectName(delta < 0 ? QStringLiteral("moveUp") : QStringLiteral("moveDown"));
                button->setAutoRaise(true);
                button->setText(Symbol::materialName(symbol));
                // The font draws the arrow from its name: a screen reader hears what the button does.
                button->setAccessibleName(delta < 0 ? QStringLiteral("Move up") : QStringLiteral("Move down"));
                QFont font(QStringLiteral("Material Icons"));
                font.setPixelSize(metrics.ipx(16));
                button->setFont(font);
                button->setEnabled(enabled);
                QObject::connect(button, &QToolButton::clicked, page, [page, index, delta] {
                    page->moveLevel(index, delta);
                });
                row()->addWidget(button);
            };
            // Tightens the gaps of the whole row, symbol and pills included, not only those around
            // the arrows.
            row()->setSpacing(metrics.ipx(2));
            // The end rows lose the arrow that would lead out of the list: of three levels, index
            // 0 can only go down and index 2 only up.
            arrow(QStringLiteral("chevron.up"), -1, index > 0);
            arrow(QStringLiteral("chevron.down"), 1, index < count - 1);
            row()->addSpacing(metrics.ipx(2));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release, and only inside the row, so dragging off before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_page->clickLevel(m_index);
    }
    // Works on any level row, selected or not, unlike the arrows, which only the selected row has.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *up = menu.addAction(QStringLiteral("Move Up"));
        up->setEnabled(m_index > 0);
        QAction *down = menu.addAction(QStringLiteral("Move Down"));
        down->setEnabled(m_index < m_count - 1);
        QAction *remove = menu.addAction(QStringLiteral("Remove"));
        // The row is rebuilt by whatever the menu does: act only after the menu has closed.
        QAction *chosen = menu.exec(event->globalPos());
        QPointer<OnboardingFoldersStep> page = m_page;
        const int index = m_index;
        // `exec` returns null when the menu is dismissed without a choice, and the draft then
        // stays as it is.
        if (!page || !chosen)
            return;
        if (chosen == up)
            page->moveLevel(index, -1);
        else if (chosen == down)
            page->moveLevel(index, 1);
        else if (chosen == remove)
            page->removeLevel(index);
    }

private:
    OnboardingFoldersStep *m_page;
    int m_index;
    int m_count;
};

// A starter's button: symbol and label on a tinted rounded rectangle.
class StarterButton : public QAbstractButton
{
public:
    StarterButton(OnboardingStarter starter, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QAbstractButton(parent), m_starter(starter), m_metrics(metrics), m_dark(dark)
    {
        // `refresh()` finds the chosen starter by comparing this name, so the prefix and raw value
        // must stay the same in both places.
        setObjectName(QStringLiteral("starter-") + OnboardingStarters::rawValue(starter));
        setText(OnboardingStarters::label(starter));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        const QFontMetricsF fm(metrics.font(12.5, QFont::Medium));
        // The width mirrors `paintEvent`: 10 units of margin on each side (20), the 16 icon and a
        // gap of 6. The text thus starts at 32 and ends 10 before the right edge; change both
        // together.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(text()) + metrics.px(20 + 16 + 6))), metrics.ipx(30));
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        // The selection is otherwise only painted, so the description is what tells a screen
        // reader about it.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OnboardingMetrics &m = m_metrics;
        QColor fill, border;
        // Selection is tested first, so a selected blank starter looks like any other selected
        // one; unselected, it has an outline without a fill.
        if (m_selected) {
            fill = P::accent(0.16);
            border = P::accent(0.7);
        } else if (m_starter == OnboardingStarter::blank) {
            fill = Qt::transparent;
            border = m_dark ? P::white(0.15) : P::black(0.156);
        } else {
            fill = m_dark ? P::white(0.08) : P::black(0.06);
            border = m_dark ? P::white(0.08) : P::black(0.08);
        }
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m.px(8), m.px(8));
        const P palette{m_dark};
        const QColor color = m_selected ? palette.primaryText() : palette.secondaryText();
        const qreal icon = m.px(16);
        Symbol::paint(painter, QRectF(m.px(10), (height() - icon) / 2, icon, icon),
                                OnboardingStarters::symbol(m_starter), color, icon);
        painter.setFont(m.font(12.5, QFont::Medium));
        painter.setPen(color);
        const qreal x = m.px(10) + icon + m.px(6);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    OnboardingStarter m_starter;
    OnboardingMetrics m_metrics;
    bool m_dark;
    bool m_selected = false;
};

// A token of the panel: its pill, then its example value.
class TokenRow : public QAbstractButton
{
public:
    TokenRow(TemplateToken token, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QAbstractButton(parent), m_token(token), m_metrics(metrics), m_dark(dark)
    {
        // The braced text is at once the pill's caption, the accessible name and the string that
        // the size is measured from.
        setText(u'{' + TemplateTokens::rawValue(token) + u'}');
        setObjectName(QStringLiteral("token-") + TemplateTokens::rawValue(token));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(int(std::ceil(TokenPill::size(text(), 12, metrics).height())) + metrics.ipx(2));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Measured with the same text and font size as in the constructor, so the pill fits the
        // fixed height, which adds 2 units to it.
        const QSizeF pill = TokenPill::size(text(), 12, m_metrics);
        TokenPill::paint(painter, QPointF(0, (height() - pill.height()) / 2), text(), m_token, 12, m_metrics, m_dark);
        painter.setFont(m_metrics.font(11.5));
        painter.setPen(P{m_dark}.faint());
        painter.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignRight, OnboardingTexts::example(m_token));
    }

private:
    TemplateToken m_token;
    OnboardingMetrics m_metrics;
    bool m_dark;
};

} // namespace

// Lays out the parts that stay for the page's life; the tree rows, the starter highlight and the
// warning are left to `refresh()`.
OnboardingFoldersStep::OnboardingFoldersStep(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark,
                                             QWidget *parent)
    : OnboardingPage(metrics, dark, parent), m_store(store)
{
    setObjectName(QStringLiteral("foldersStep"));
    const OnboardingMetrics &m = metrics;
    const P palette{dark};
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(m.ipx(14));

    auto *starters = new QHBoxLayout;
    starters->setSpacing(m.ipx(8));
    for (OnboardingStarter starter : OnboardingStarters::allCases()) {
        auto *button = new StarterButton(starter, m, dark, this);
        // The edit starts from `current()` at the moment of the click, so the handler needs to
        // remember only its starter.
        connect(button, &QAbstractButton::clicked, this, [this, starter] { apply(current().chooseStarter(starter)); });
        // `refresh()` casts the entries of this list back to `StarterButton`, so no other kind of
        // button may be added.
        m_starters.append(button);
        starters->addWidget(button);
    }
    starters->addStretch(1);
    page->addLayout(starters);

    auto *editor = new QHBoxLayout;
    editor->setSpacing(m.ipx(14));
    auto *treeCard = new OnboardingCard(m, dark, 8, 2, this);
    // Has a layout of its own because `refresh()` empties it completely; the divider and the
    // button bar lie outside it and survive.
    m_tree = new QVBoxLayout;
    m_tree->setSpacing(m.ipx(2));
    treeCard->content()->addLayout(m_tree);
    auto *divider = new QFrame(treeCard);
    divider->setFrameShape(QFrame::HLine);
    // `HexArgb` keeps the alpha channel, which the plain colour name would drop, turning the faint
    // line solid.
    divider->setStyleSheet(QStringLiteral("color: %1").arg((dark ? P::white(0.1) : P::black(0.1)).name(QColor::HexArgb)));
    treeCard->content()->addSpacing(m.ipx(6));
    treeCard->content()->addWidget(divider);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(m.ipx(6), m.ipx(4), m.ipx(6), 0);
    bar->setSpacing(m.ipx(8));
    auto *folderButton = new QPushButton(QStringLiteral("+ Folder"), treeCard);
    folderButton->setObjectName(QStringLiteral("folderMenu"));
    folderButton->setFont(m.font(12));
    // Keeps the button from becoming the one that Return presses when the page sits in a dialog.
    folderButton->setAutoDefault(false);
    m_menu = new QMenu(folderButton);
    for (TemplateToken token : OnboardingTexts::panelTokens()) {
        QAction *action = m_menu->addAction(u'{' + TemplateTokens::rawValue(token) + u'}');
        // Offers the same tokens as the panel on the right but goes through `menuAdd` instead of
        // `panelAdd`, so the two ways of adding can place a level differently.
        connect(action, &QAction::triggered, this, [this, token] { apply(current().menuAdd(token)); });
    }
    folderButton->setMenu(m_menu);
    bar->addWidget(folderButton);
    m_remove = new QPushButton(QStringLiteral("− Remove"), treeCard);
    m_remove->setObjectName(QStringLiteral("removeLevel"));
    m_remove->setFont(m.font(12));
    m_remove->setAutoDefault(false);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // `refresh()` disables the button while nothing is selected; the test also guards the
        // dereference of the optional.
        if (m_selected)
            removeLevel(*m_selected);
    });
    bar->addWidget(m_remove);
    bar->addStretch(1);
    bar->addWidget(new OnboardingLabel(QStringLiteral("Orvel adds one folder per file type inside the last level"),
                                       m.font(11.5), palette.faint(), treeCard));
    treeCard->content()->addLayout(bar);
    // Aligned to the top so that each card keeps its own height; the tree card takes the width
    // left over by the fixed panel.
    editor->addWidget(treeCard, 1, Qt::AlignTop);

    auto *panel = new OnboardingCard(m, dark, 14, 7, this);
    panel->setFixedWidth(m.ipx(250));
    auto *header = new OnboardingLabel(QString(), m.font(12), palette.faint(), panel);
    header->setTextFormat(Qt::RichText); // fixed texts only
    header->setText(QStringLiteral("<span style=\"color:%1; font-weight:600\">Tokens</span> · click to add a level")
                        .arg(palette.secondaryText().name()));
    panel->content()->addWidget(header);
    for (TemplateToken token : OnboardingTexts::panelTokens()) {
        auto *row = new TokenRow(token, m, dark, panel);
        connect(row, &QAbstractButton::clicked, this, [this, token] { apply(current().panelAdd(token)); });
        m_tokens.append(row);
        panel->content()->addWidget(row);
    }
    auto *footnote = new OnboardingLabel(QStringLiteral("Dates are written YYYY-MM-DD, from each file’s capture date."),
                                         m.font(11.5), palette.faint(), panel);
    footnote->setWordWrap(true);
    footnote->setContentsMargins(0, m.ipx(4), 0, 0);
    panel->content()->addWidget(footnote);
    editor->addWidget(panel, 0, Qt::AlignTop);
    page->addLayout(editor);

    m_warning = new OnboardingLabel(QString(), m.font(12), P::systemOrange(), this);
    m_warning->setObjectName(QStringLiteral("folderWarning"));
    m_warning->setWordWrap(true);
    page->addWidget(m_warning);
    page->addStretch(1);

    connect(&m_store, &OnboardingStore::draftChanged, this, &OnboardingFoldersStep::refresh);
    // Must come last: `refresh()` uses the tree layout, the remove button and the warning label,
    // and fills them for the first time here.
    refresh();
}

QString OnboardingFoldersStep::warningText() const
{
    // `isHidden()` reflects the explicit hiding in `refresh()`, so the answer also holds before
    // the page is on screen. `mid(3)` drops the warning sign and its two spaces.
    return m_warning->isHidden() ? QString() : m_warning->text().mid(3);
}

// A snapshot of draft and selection: edits are worked out on it, and the page and store change
// only in `apply()`.
OnboardingFolderEdits OnboardingFoldersStep::current() const
{
    return OnboardingFolderEdits{m_store.draft(), m_selected};
}

void OnboardingFoldersStep::apply(const OnboardingFolderEdits &edits)
{
    // Set before the draft, because the refresh that `setDraft` brings about reads `m_selected` to
    // highlight the row.
    m_selected = edits.selected;
    // An edit may change only the selection; the draft then gives no reason for a signal, so the
    // page redraws itself.
    if (edits.draft == m_store.draft())
        refresh();
    else
        m_store.setDraft(edits.draft); // refreshes through draftChanged
}

void OnboardingFoldersStep::clickLevel(int index)
{
    apply(current().click(index));
}

// A `delta` of -1 moves the level towards the root and 1 away from it, as the arrows and the
// context menu pass it.
void OnboardingFoldersStep::moveLevel(int index, int delta)
{
    apply(current().move(index, delta));
}

void OnboardingFoldersStep::removeLevel(int index)
{
    apply(current().remove(index));
}

// Derives everything shown from the draft and `m_selected`, so it can run at any time after
// construction and as often as needed.
void OnboardingFoldersStep::refresh()
{
    const OnboardingMetrics &m = metrics();
    const P palette{isDark()};
    const OnboardingDraft &draft = m_store.draft();
    for (QAbstractButton *button : m_starters)
        static_cast<StarterButton *>(button)->setSelected(button->objectName()
                                                          == QStringLiteral("starter-")
                                                                 + OnboardingStarters::rawValue(draft.starter));
    // Rows are rebuilt later than the event that asked for it: a row may be the sender.
    while (QLayoutItem *item = m_tree->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop and the widget is still a child of the page, so
            // without hiding it could show among the new rows.
            widget->hide();
            widget->deleteLater();
        }
        // `takeAt` hands the item to the caller, and deleting the item doesn't delete its widget;
        // both need their own cleanup.
        delete item;
    }
    // The list holds plain pointers to rows now due for deletion, so it is emptied before new ones
    // are added.
    m_levelRows.clear();
    m_tree->addWidget(new TreeRow(0, QStringLiteral("externaldrive"),
                                  new OnboardingLabel(OnboardingTexts::foldersRootName(draft),
                                                      m.font(12, QFont::Normal, true), palette.secondaryText()),
                                  QStringLiteral("Destination"), false, m, isDark(), this));
    const QStringList levels = FolderTemplateEditor::levels(draft.folderTemplate);
    // Drops a selection that the template no longer reaches: with index 2 selected and two levels
    // left, 2 >= 2 clears it. This has to precede the loop and the remove button's state, which
    // both read it.
    if (m_selected && *m_selected >= levels.size())
        m_selected.reset();
    for (int i = 0; i < levels.size(); ++i) {
        // An empty `m_selected` equals no index, so without a selection no row is highlighted or
        // gets arrows.
        auto *row = new LevelRow(this, i, int(levels.size()), levels.at(i), m_selected == i, m, isDark());
        row->setParent(this);
        m_levelRows.append(row);
        m_tree->addWidget(row);
    }
    // Sits one step below the last level: at depth 3 for two levels, at depth 1 directly under the
    // root for none. It is a plain `TreeRow` outside `m_levelRows`, so it can't be selected, moved
    // or removed.
    m_tree->addWidget(new TreeRow(int(levels.size()) + 1, QStringLiteral("folder.fill"),
                                  new OnboardingLabel(QStringLiteral("MP4 · MXF · WAV · ARW…"),
                                                      m.font(12, QFont::Normal, true), palette.faint()),
                                  QStringLiteral("Automatic"), false, m, isDark(), this));
    if (levels.isEmpty()) {
        auto *flat = new OnboardingLabel(
            QStringLiteral("Flat: files go straight into the destination (one folder per type)."), m.font(12),
            palette.faint(), this);
        flat->setContentsMargins(m.ipx(12), m.ipx(4), 0, 0);
        m_tree->addWidget(flat);
    }
    m_remove->setEnabled(m_selected.has_value());
    const QString issues = OnboardingTexts::folderIssues(draft.folderTemplate);
    // `warningText()` cuts off exactly this three-character prefix; a different prefix needs a
    // different count there.
    m_warning->setText(QStringLiteral("⚠  ") + issues);
    // Without issues the label still holds the bare prefix, so its hidden state, not its text,
    // says that there is no warning.
    m_warning->setVisible(!issues.isEmpty());
}
