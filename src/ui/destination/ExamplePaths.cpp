/*
 * Shows how the current naming settings would file two built-in sample clips. lines() turns
 * settings and cameras into text rows by running the samples through OffloadPlanner, or gives
 * nothing when the templates don't form a valid naming. The widget listens to both stores, and
 * each change signal leads to rebuild(), which asks lines() again. It replaces the row widgets
 * only when the answer differs from the one on show.
 */
#include "ui/destination/ExamplePaths.h"

#include "app/media/MediaStageTexts.h"
#include "engine/NamingTemplates.h"
#include "engine/OffloadPlanner.h"
#include "engine/Renamer.h"
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/Symbol.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Without a slash lastIndexOf() gives -1, so mid(0) returns the whole text.
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A path that wraps anywhere (paths have no spaces to wrap at), can be selected and copied, and is as tall as its
// text.
class PathText : public QTextEdit
{
public:
    explicit PathText(const QString &text, QWidget *parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setLineWrapMode(QTextEdit::WidgetWidth);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        setFont(mono);
        setPlainText(text);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A first height from the initial width; resizeEvent() corrects it once the layout gives
        // the real one.
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        fit();
    }

private:
    // Wraps the text at the viewport's width and takes the height that results, so a narrower
    // widget grows taller. Fixing the height can itself cause a resize and bring control back
    // here; the comparison ends that loop once the height has settled.
    void fit()
    {
        document()->setTextWidth(viewport()->width());
        const int height = qCeil(document()->documentLayout()->documentSize().height()) + 2;
        if (height != this->height())
            setFixedHeight(height);
    }
};

// Takes every item out of `layout`, the rows' nested layouts included, and lets their labels go. The labels are
// hidden at once: they stay children of the box until the deferred delete, and must not draw meanwhile.
void empty(QLayout *layout)
{
    // takeAt() hands the item over, so it is deleted here. Deleting an item or a nested layout
    // leaves its widgets alive, which is why they are released first and inner layouts are emptied
    // before they go.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout *inner = item->layout())
            empty(inner);
        delete item;
    }
}

} // namespace

// Built once, on first use, and shared by later calls, so the samples keep the same times while
// the program runs.
const QList<Clip> &ExamplePaths::samples()
{
    static const QList<Clip> clips = [] {
        QDateTime moment(QDate(2026, 10, 25), QTime(14, 30, 5), Qt::LocalTime);
        // A local time can be invalid where a time zone skips it, so the present moment stands in.
        if (!moment.isValid())
            moment = QDateTime::currentDateTime();
        Clip video;
        video.url = QStringLiteral("/media/A7SIII/PRIVATE/M4ROOT/CLIP/C0001.MP4");
        video.relativePath = QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4");
        video.creationDate = moment;
        video.modificationDate = moment;
        Clip still;
        still.url = QStringLiteral("/media/A7SIII/DCIM/100MSDCF/DSC00012.ARW");
        still.relativePath = QStringLiteral("DCIM/100MSDCF/DSC00012.ARW");
        // One minute after the video, 14:31:05 for a 14:30:05 start, so templates that use the
        // time can give the two samples different names.
        still.creationDate = moment.addSecs(60);
        still.modificationDate = moment.addSecs(60);
        return QList<Clip>{video, still};
    }();
    return clips;
}

std::optional<QList<ExamplePaths::Line>> ExamplePaths::lines(const AppSettings &settings, const CameraStore &cameras)
{
    const std::optional<NamingTemplates> naming = NamingTemplates::make(settings.folderTemplate(), settings.fileTemplate());
    if (!naming)
        return std::nullopt;
    NamingContext context;
    context.project = Renamer::sanitizeName(settings.lastProject(), 60);
    // Tested after cleaning, since a name may have nothing left once sanitized.
    if (context.project.isEmpty())
        context.project = QStringLiteral("Coastline");
    // The last used camera wins, then the first in the list. Its code is preferred to its name,
    // and the fixed text further down serves when there is no camera or both clean to nothing.
    std::optional<Camera> camera = cameras.camera(cameras.lastCameraID());
    if (!camera && !cameras.cameras().isEmpty())
        camera = cameras.cameras().first();
    if (camera) {
        context.camera = Renamer::sanitizeName(camera->code, 60);
        if (context.camera.isEmpty())
            context.camera = Renamer::sanitizeName(camera->name, 60);
    }
    if (context.camera.isEmpty())
        context.camera = QStringLiteral("FX3");
    context.card = QStringLiteral("A7SIII");
    const QList<PlannedFile> plan = OffloadPlanner::plan(samples(), *naming, context, FileRules::standard(),
                                                         [](const QString &) { return QStringList(); });
    const std::optional<QString> destination = settings.destinationPath();
    // Only the folder's own name leads the example: /mnt/raid/Offloads shows as Offloads.
    const QString root = destination ? QFileInfo(*destination).fileName() : QStringLiteral("Destination");
    QList<Line> result;
    for (const PlannedFile &file : plan) {
        const QString name = lastComponent(file.clip.url);
        // The symbol follows from the source file's name, not the planned one. The first sample
        // reads "from C0001.MP4" under its planned path.
        result.append({MediaStageTexts::categorySymbol(MediaCategory::ofName(name)), root + u'/' + file.relativePath(), QStringLiteral("from ") + name});
    }
    return result;
}

// Keeps references to both stores and reads them at each rebuild, so they must outlive the widget.
// The closing call fills the column, as no signal has arrived yet.
ExamplePaths::ExamplePaths(AppSettings &settings, CameraStore &cameras, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_cameras(cameras), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("examplePaths"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    for (auto signal : {&AppSettings::folderTemplateChanged, &AppSettings::fileTemplateChanged,
                        &AppSettings::lastProjectChanged, &AppSettings::destinationPathChanged})
        connect(&m_settings, signal, this, &ExamplePaths::rebuild);
    connect(&m_cameras, &CameraStore::camerasChanged, this, &ExamplePaths::rebuild);
    connect(&m_cameras, &CameraStore::lastCameraIDChanged, this, &ExamplePaths::rebuild);
    rebuild();
}

void ExamplePaths::rebuild()
{
    const std::optional<QList<Line>> next = lines(m_settings, m_cameras);
    // Equal lines keep their widgets, and with them any text selected in a path. The count check
    // lets the first call through: m_shown may already equal an empty answer while the column
    // still has no row.
    if (next == m_shown && m_column->count() > 0)
        return;
    m_shown = next;
    empty(m_column);
    // Lightness runs from 0 to 255, so a window colour in the darker half counts as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    if (!m_shown) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(this);
        icon->setPixmap(Symbol::pixmap(QStringLiteral("exclamationmark.triangle"), SystemColors::secondary(dark),
                                                 12, devicePixelRatioF()));
        auto *text = new QLabel(QStringLiteral("Fix the problems above to see an example."), this);
        text->setObjectName(QStringLiteral("fixTheProblems"));
        // Disabled only to be drawn in the palette's muted text colour.
        text->setEnabled(false);
        row->addWidget(icon);
        row->addWidget(text, 1);
        m_column->addLayout(row);
        return;
    }
    for (const Line &line : *m_shown) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *icon = new QLabel(this);
        icon->setFixedWidth(18);
        icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        icon->setPixmap(Symbol::pixmap(line.symbol, palette().color(QPalette::Link), 14,
                                                 devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *path = new PathText(line.path, this);
        path->setObjectName(QStringLiteral("examplePath"));
        // Path and source are separate widgets, so the accessible name joins them for screen
        // readers.
        path->setAccessibleName(line.path + QStringLiteral(", ") + line.from);
        texts->addWidget(path);
        auto *from = new QLabel(line.from, this);
        // A file name containing something like <b> must appear as written, not be read as rich
        // text.
        from->setTextFormat(Qt::PlainText);
        from->setFont(TextStyles::caption());
        from->setEnabled(false);
        texts->addWidget(from);
        row->addLayout(texts, 1);
        m_column->addLayout(row);
    }
}
