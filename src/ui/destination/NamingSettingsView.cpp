/*
 * Builds the form that edits the folder and file name templates, with the settings object as the
 * one store of both texts. Typing, token chips and example pairs write to the settings, whose
 * change signals lead to followSettings(); that puts differing text back into the fields and
 * rebuilds the lines under them. Focus changes decide which template a chip appends to. The
 * constructor has to create both editors and the footer before it first calls followSettings(),
 * which uses them unchecked.
 */
#include "ui/destination/NamingSettingsView.h"

#include "engine/NamingTemplates.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "ui/destination/ExamplePaths.h"
#include "ui/destination/TokenChips.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/Symbol.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyles::callout(QFont::DemiBold));
    return label;
}

QFrame *sectionBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setFrameShape(QFrame::StyledPanel);
    return box;
}

QString fieldName(NamingSettingsView::TemplateField field)
{
    return field == NamingSettingsView::TemplateField::folder ? QStringLiteral("folderTemplate")
                                                              : QStringLiteral("fileTemplate");
}

} // namespace

// `settings` is kept by reference and must outlive the view.
NamingSettingsView::NamingSettingsView(AppSettings &settings, CameraStore &cameras, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("namingSettings"));
    setFixedSize(600, 620);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Made without a parent: setWidget() below hands it to the scroll area once its layout is in
    // place.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);

    // Templates
    auto *header = new QHBoxLayout;
    header->addWidget(sectionHeader(QStringLiteral("Templates"), form));
    header->addStretch(1);
    m_examplesButton = new QToolButton(form);
    m_examplesButton->setObjectName(QStringLiteral("examplesMenu"));
    PopupAccess::anchor(m_examplesButton, QAccessible::ButtonMenu);
    m_examplesButton->setText(QStringLiteral("Examples"));
    m_examplesButton->setAutoRaise(true);
    m_examplesButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_examplesButton);
    // Filled each time it opens, so the checkmark fits the templates as they are at that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &NamingSettingsView::fillMenu);
    m_examplesButton->setMenu(m_menu);
    header->addWidget(m_examplesButton);
    column->addLayout(header);
    auto *templates = sectionBox(form);
    auto *templatesColumn = new QVBoxLayout(templates);
    // Besides returning the editor, each call stores its line edit and its layout of lines in the
    // members for that field.
    templatesColumn->addWidget(templateEditor(QStringLiteral("Folder structure"), TemplateField::folder));
    templatesColumn->addWidget(templateEditor(QStringLiteral("File name"), TemplateField::file));
    column->addWidget(templates);
    column->addSpacing(10);

    // Insert Token
    column->addWidget(sectionHeader(QStringLiteral("Insert Token"), form));
    auto *tokens = sectionBox(form);
    auto *tokensColumn = new QVBoxLayout(tokens);
    // A clicked chip goes through insert(), which changes the settings and not the line edit
    // directly.
    m_chips = new TokenChips([this](TemplateToken token) { insert(token); }, tokens);
    tokensColumn->addWidget(m_chips);
    column->addWidget(tokens);
    m_footer = new QLabel(form);
    m_footer->setObjectName(QStringLiteral("tokenFooter"));
    m_footer->setFont(TextStyles::caption());
    // Disabling the label gives it the palette's dimmed text colour.
    m_footer->setEnabled(false);
    column->addWidget(m_footer);
    column->addSpacing(10);

    // Example
    column->addWidget(sectionHeader(QStringLiteral("Example"), form));
    auto *example = sectionBox(form);
    auto *exampleColumn = new QVBoxLayout(example);
    m_examples = new ExamplePaths(settings, cameras, example);
    exampleColumn->addWidget(m_examples);
    column->addWidget(example);
    column->addStretch(1);
    scroll->setWidget(form);

    // The fields follow changes made outside this view in the same way as those made in it.
    connect(&m_settings, &AppSettings::folderTemplateChanged, this, &NamingSettingsView::followSettings);
    connect(&m_settings, &AppSettings::fileTemplateChanged, this, &NamingSettingsView::followSettings);
    // This signal covers the whole application, so it also reports widgets outside this view, and
    // null when no widget has the focus. With `this` as context, the connection ends with the
    // view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    // The signals tell only of later changes, so the first fill is asked for here.
    followSettings();
}

QWidget *NamingSettingsView::templateEditor(const QString &title, TemplateField field)
{
    // No parent yet: adding it to the templates column gives it one.
    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(6);
    auto *heading = new QLabel(title, editor);
    heading->setFont(TextStyles::headline());
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *line = new QLineEdit(editor);
    line->setObjectName(fieldName(field));
    line->setAccessibleName(title);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    line->setFont(mono);
    line->setPlaceholderText(field == TemplateField::folder ? QStringLiteral("Files go straight into the destination")
                                                            : QStringLiteral("{date}_{project}_{seq}"));
    // Every keystroke goes to the settings at once, whether or not it parses.
    connect(line, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        // textEdited is sent for the user's edits but not for setText(), so a text put back by
        // followSettings() isn't written to the settings a second time.
        if (field == TemplateField::folder)
            m_settings.setFolderTemplate(text);
        else
            m_settings.setFileTemplate(text);
    });
    row->addWidget(line, 1);
    // The extension is a label beside the field and never part of the template text.
    if (field == TemplateField::file) {
        auto *ext = new QLabel(QStringLiteral(".ext"), editor);
        ext->setFont(mono);
        ext->setEnabled(false);
        row->addWidget(ext);
    }
    column->addLayout(row);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    column->addLayout(lines);
    if (field == TemplateField::folder) {
        m_folderField = line;
        m_folderLines = lines;
    } else {
        m_fileField = line;
        m_fileLines = lines;
    }
    return editor;
}

QString NamingSettingsView::note(TemplateField field)
{
    return field == TemplateField::folder
               ? QStringLiteral("\u201C/\u201D makes a subfolder. Inside it, each extension gets its own folder (MP4, "
                                "ARW, WAV\u2026). Leave empty to put those right in the destination.")
               : QStringLiteral("The extension (.mp4, .arw\u2026) is always added, in lower case.");
}

QLineEdit *NamingSettingsView::field(TemplateField field) const
{
    return field == TemplateField::folder ? m_folderField : m_fileField;
}

void NamingSettingsView::followSettings()
{
    // Only a text that differs is put back, so that typing keeps its cursor and undo history.
    if (m_folderField->text() != m_settings.folderTemplate())
        m_folderField->setText(m_settings.folderTemplate());
    if (m_fileField->text() != m_settings.fileTemplate())
        m_fileField->setText(m_settings.fileTemplate());
    // One slot serves both change signals and can't tell which template changed, so both sets of
    // lines are rebuilt.
    showIssues(TemplateField::folder);
    showIssues(TemplateField::file);
    m_footer->setText(footer());
}

// Replaces all lines under one field: with one row per issue, or with the note when the parser
// finds none.
void NamingSettingsView::showIssues(TemplateField field)
{
    QVBoxLayout *lines = field == TemplateField::folder ? m_folderLines : m_fileLines;
    // takeAt(0) gives up the first item until the layout is empty and it returns null. The item is
    // then ours to delete, but it doesn't own its widget. deleteLater() removes that only when
    // control is back in the event loop, so until then the old rows are still children of the
    // editor, though messages() no longer sees them.
    while (QLayoutItem *item = lines->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const ResolvedTheme &theme = m_theme.theme();
    // The settings are parsed, not the field, so the lines describe the stored template.
    const QString text = field == TemplateField::folder ? m_settings.folderTemplate() : m_settings.fileTemplate();
    const auto issues = NamingTemplate::parse(text, field == TemplateField::folder ? NamingTemplate::Kind::folder
                                                                                  : NamingTemplate::Kind::file)
                            .issues;
    if (issues.isEmpty()) {
        auto *label = new QLabel(note(field), this);
        label->setObjectName(QStringLiteral("templateNote"));
        label->setFont(TextStyles::caption());
        label->setWordWrap(true);
        label->setEnabled(false);
        lines->addWidget(label);
        return;
    }
    for (const TemplateIssue &issue : issues) {
        const bool error = issue.severity == TemplateIssue::Severity::error;
        // The colour is fixed into the pixmap and the palette below. When the theme changes, the
        // callback of m_theme builds the rows again.
        const QColor color = hexColor(error ? theme.errorText() : theme.warningText());
        auto *row = new QWidget(this);
        // messages() reads the severity and the words back from these two names, so they must stay
        // in step with it.
        row->setObjectName(error ? QStringLiteral("templateError") : QStringLiteral("templateWarning"));
        row->setAccessibleName(issue.message);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto *icon = new QLabel(row);
        // Rendered for the screen's pixel ratio, so that the 12-pixel symbol stays sharp on a
        // scaled display.
        icon->setPixmap(Symbol::pixmap(error ? QStringLiteral("exclamationmark.octagon.fill")
                                                       : QStringLiteral("exclamationmark.triangle.fill"),
                                                 color, 12, devicePixelRatioF()));
        auto *message = new QLabel(issue.message, row);
        // By default a label guesses the format, and a message holding something like <b> could be
        // shown as rich text.
        message->setTextFormat(Qt::PlainText);
        message->setFont(TextStyles::caption());
        message->setWordWrap(true);
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, color);
        message->setPalette(palette);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(message, 1);
        lines->addWidget(row);
    }
}

// The kind of widget tells the two cases apart. The note is a bare label and gives its text; an
// issue row is a plain widget and gives its object name and words, such as "templateError:"
// followed by the message.
QStringList NamingSettingsView::messages(TemplateField field) const
{
    QStringList result;
    QVBoxLayout *lines = field == TemplateField::folder ? m_folderLines : m_fileLines;
    for (int i = 0; i < lines->count(); ++i) {
        QWidget *widget = lines->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(widget))
            result.append(label->text());
        else if (widget)
            result.append(widget->objectName() + u':' + widget->accessibleName());
    }
    return result;
}

QString NamingSettingsView::footer() const
{
    return QStringLiteral("Click a token to add it to the ")
           + (m_target == TemplateField::folder ? QStringLiteral("folder structure") : QStringLiteral("file name"))
           + u'.';
}

// Focus anywhere else clears m_focused but leaves m_target. After typing in the folder field, a
// chip still appends to the folder template, even if the focus has moved on in the meantime.
void NamingSettingsView::followFocus(QWidget *now)
{
    if (now == m_folderField)
        m_focused = TemplateField::folder;
    else if (now == m_fileField)
        m_focused = TemplateField::file;
    else
        m_focused.reset();
    if (m_focused)
        m_target = *m_focused;
    m_footer->setText(footer());
}

// Appends at the end of the template, wherever the cursor is. With "{project}_" stored, a token
// whose raw value is "date" makes it "{project}_{date}". The field gets the new text through the
// settings' change signal.
void NamingSettingsView::insert(TemplateToken token)
{
    const QString text = u'{' + TemplateTokens::rawValue(token) + u'}';
    if (m_target == TemplateField::file)
        m_settings.setFileTemplate(m_settings.fileTemplate() + text);
    else
        m_settings.setFolderTemplate(m_settings.folderTemplate() + text);
    QLineEdit *line = field(m_target);
    line->setFocus(Qt::OtherFocusReason);
    // Set here as well, because setFocus() in a window that isn't active takes effect only once it
    // becomes active, and followFocus() would not have run yet.
    m_focused = m_target;
    m_footer->setText(footer());
}

void NamingSettingsView::fillMenu()
{
    // The menu owns the actions added below, so clearing it deletes those of the last opening.
    m_menu->clear();
    const QList<NamingPreset> &pairs = NamingPreset::all();
    for (int i = 0; i < pairs.size(); ++i) {
        // The action keeps the index, not the pair, and choosePair() looks it up when it is
        // clicked.
        QAction *action = m_menu->addAction(pairs.at(i).name, this, [this, i] { choosePair(i); });
        // Both templates must equal the pair exactly: one changed character in either leaves it
        // unmarked.
        const bool matches =
            m_settings.folderTemplate() == pairs.at(i).folder && m_settings.fileTemplate() == pairs.at(i).file;
        // A click would also toggle a checkable action, but the menu is built again before it next
        // opens.
        action->setCheckable(matches);
        action->setChecked(matches);
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Reset to Default"), this, &NamingSettingsView::resetToDefault);
}

// Someone who only inspects the menu never triggers aboutToShow, so it is filled here.
QMenu *NamingSettingsView::examplesMenu()
{
    fillMenu();
    return m_menu;
}

void NamingSettingsView::choosePair(int index)
{
    const QList<NamingPreset> &pairs = NamingPreset::all();
    if (index < 0 || index >= pairs.size())
        return;
    // These are two separate writes. In between, the settings hold the new folder template with
    // the old file template, and whatever reacts to the first change sees that mix.
    m_settings.setFolderTemplate(pairs.at(index).folder);
    m_settings.setFileTemplate(pairs.at(index).file);
}

void NamingSettingsView::resetToDefault()
{
    // The default is the pair that stands first in the list, so reordering the presets changes
    // what a reset gives. With an empty list nothing happens.
    choosePair(0);
}
