// The assembled main window at the size it opens at, 1080×660, with a card of many files: each stage shows enough
// to work with before and during an offload, grows when the window grows, its popovers stay on the screen, and its
// texts are not cut.
#include "CardApp.h"

#include "app/offload/OffloadController.h"
#include "engine/OffloadSession.h"
#include "stores/CameraStore.h"
#include "ui/destination/DestinationPicker.h"
#include "ui/destination/FavoritesList.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/main/CameraField.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaListHeader.h"
#include "ui/main/RecentRow.h"
#include "ui/theme/StageHeader.h"
#include "support/HangLimit.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void settle()
{
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Whole rows of the media list in view.
int visibleRows(const ClipsListView *list)
{
    return list->viewport()->height() / ClipsRowDelegate::rowHeight;
}

// Whether `widget` is on the content of a scroll area below `window`, where it may lie beyond what is shown.
bool scrolled(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *above = widget->parentWidget(); above && above != window; above = above->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(above))
            return true;
    return false;
}

// One photo of a card turned, after the scan, into a pipe: its copy waits until the test lets it go on. Let go, the
// copy reads the photo's bytes through the pipe, and the photo stands again as a file of those bytes for the check
// that reads it back.
class HeldPhoto
{
public:
    HeldPhoto(const CardFolder &card, const QString &id) : m_path(card.root() + u'/' + id)
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_bytes = file.readAll();
        file.close();
        m_valid = QFile::remove(m_path) && ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    ~HeldPhoto()
    {
        if (m_writer >= 0)
            ::close(m_writer);
    }
    HeldPhoto(const HeldPhoto &) = delete;
    HeldPhoto &operator=(const HeldPhoto &) = delete;

    bool isValid() const { return m_valid; }
    // The copy has the pipe open and waits for its bytes.
    bool waitUntilReached()
    {
        return waitUntil([&] {
            m_writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return m_writer >= 0;
        });
    }
    bool release()
    {
        // The file first, so that whatever reads the photo after the pipe ends finds its bytes.
        const QString pipe = m_path + QStringLiteral(".pipe");
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(pipe).constData()) != 0)
            return false;
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size())
            return false;
        file.close();
        QFile::remove(pipe);
        ::fcntl(m_writer, F_SETFL, 0);
        const bool written = ::write(m_writer, m_bytes.constData(), size_t(m_bytes.size())) == m_bytes.size();
        ::close(m_writer);
        m_writer = -1;
        return written;
    }

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_valid = false;
    int m_writer = -1;
};

// A card with a few dozen photos, more than any window shows at once.
struct ManyFiles : CardApp
{
    explicit ManyFiles(const QString &destination)
        : CardApp([destination](AppModel &model) {
              model.settings().setLastProject(QStringLiteral("Sized"));
              model.settings().setDestinationPath(destination);
              model.settings().setSkipShortClips(false);
          })
    {
        for (int i = 10; i < 60; ++i)
            card.write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                       QByteArray(64 * 1024, char('a' + i % 26)));
    }
};

TEST(DefaultWindow, EachStageShowsEnoughAtTheDefaultSizeAndGrowsWithTheWindow)
{
    QTemporaryDir destination;
    ManyFiles app(destination.path());
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    MainWindow *window = app.window;
    ASSERT_EQ(window->size(), MainWindow::defaultWindowSize);
    ASSERT_TRUE(app.insertCard());
    settle();

    auto *list = window->findChild<ClipsListView *>();
    ASSERT_NE(list, nullptr);
    // The list takes its place once the files' names are prepared.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    settle();
    EXPECT_GE(visibleRows(list), 7) << "the media list shows too few files before an offload";

    // The stages' titles are whole, the media stage's too, which shares its line with the counts. The room for the
    // title is the header less its badge and the 8 points beside it.
    for (const StageHeader *header : window->findChildren<StageHeader *>()) {
        const int room = header->width() - StageHeader::badgeSize - 8;
        EXPECT_EQ(header->fontMetrics().elidedText(header->title(), Qt::ElideRight, room), header->title())
            << header->title().toStdString() << " is cut";
    }
    // The list header's summary is not clipped beside the file-type picker (it shortens itself with an ellipsis).
    auto *trailing = window->findChild<ElidedLabel *>(QStringLiteral("listTrailing"));
    ASSERT_NE(trailing, nullptr);
    EXPECT_LE(trailing->fontMetrics().horizontalAdvance(trailing->shownText()), trailing->width())
        << trailing->shownText().toStdString() << " is cut";

    // The free space of the destination is said in full, also when its volume cannot be read, beside what the run
    // needs.
    auto *space = window->findChild<SpaceInfo *>();
    ASSERT_NE(space, nullptr);
    const auto spaceTextsFit = [&] {
        for (auto *label : space->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << label->text().toStdString() << " is cut";
            }
        }
    };
    spaceTextsFit();
    space->show(std::nullopt, qint64(987'654'321'098));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(space->findChild<QLabel *>(QStringLiteral("availableText"))->text(), QStringLiteral("Free space unknown"));
    spaceTextsFit();

    // The folder layout is given the height the window has to spare, up to all of its rows.
    auto *layout = window->findChild<FolderLayoutView *>();
    ASSERT_NE(layout, nullptr);
    auto *tree = layout->findChild<QScrollArea *>();
    ASSERT_NE(tree, nullptr);
    const int treeBefore = tree->height();
    const int listBefore = list->viewport()->height();
    window->resize(MainWindow::defaultWindowSize + QSize(0, 240));
    settle();
    EXPECT_GT(list->viewport()->height(), listBefore + 150) << "the media list does not grow with the window";
    const bool wholeTree = tree->height() >= tree->maximumHeight();
    EXPECT_TRUE(wholeTree || tree->height() > treeBefore) << "the layout tree does not grow with the window";
    window->resize(MainWindow::defaultWindowSize);
    settle();

    // During the offload the bar shows its strip and the list still shows several files. The run is held at one photo
    // while the window is measured, so that a busy machine never measures the finished run's row instead.
    {
        HeldPhoto held(app.card, QStringLiteral("DCIM/100CANON/IMG_0030.JPG"));
        ASSERT_TRUE(held.isValid());
        ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
        ASSERT_TRUE(held.waitUntilReached()) << "the copy never reached the held photo";
        ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget *>(QStringLiteral("wagonStrip"))->isVisible(); }));
        settle();
        ASSERT_EQ(app.model->cardController().session()->phase(), OffloadSession::Phase::running);
        EXPECT_GE(visibleRows(list), 5) << "the offload bar's strip leaves too little of the media list";
        ASSERT_TRUE(held.release());
    }
    ASSERT_NE(app.waitForCompletion(HangLimit::copyMsecs), nullptr);

    // The popovers open within the screen's free area, even from a window at the screen's right edge.
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.right() - window->width() + 60, screen.top() + 20);
    settle();
    auto *toolbar = window->findChild<MainToolbar *>();
    ASSERT_NE(toolbar, nullptr);
    toolbar->recentAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return toolbar->recentPopup() && toolbar->recentPopup()->isVisible(); }));
    settle();
    EXPECT_TRUE(screen.contains(toolbar->recentPopup()->frameGeometry()))
        << "recent offloads run off the screen";

    // The rows of the recent offloads leave room under the baseline of their names: underscores are drawn whole.
    const QList<RecentRow *> rows = toolbar->recentPopup()->findChildren<RecentRow *>();
    ASSERT_FALSE(rows.isEmpty());
    for (const RecentRow *row : rows)
        for (const ElidedLabel *name : row->findChildren<ElidedLabel *>()) {
            const QFontMetrics metrics(name->font());
            const int baseline = (name->height() - metrics.height()) / 2 + metrics.ascent();
            EXPECT_LT(baseline + metrics.boundingRect(QStringLiteral("_")).bottom(), name->height())
                << name->text().toStdString() << " loses its underscores";
        }
    toolbar->recentAction()->trigger();

    auto *picker = window->findChild<DestinationPicker *>();
    ASSERT_NE(picker, nullptr);
    picker->showList();
    ASSERT_TRUE(waitUntil([&] { return picker->popover() && picker->popover()->isVisible(); }));
    settle();
    EXPECT_TRUE(screen.contains(picker->popover()->frameGeometry())) << "the favorites run off the screen";
    picker->closeList();
}

// The list header says where the files go in full at the default size when there is room for it: a card of photos
// and videos goes into two folders, and the header says "2 folders", not "2 f…ers".
TEST(DefaultWindow, TheListHeaderSaysItsFolderSummaryInFull)
{
    QTemporaryDir destination;
    ManyFiles app(destination.path());
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    for (int i = 1; i <= 3; ++i)
        app.card.write(QStringLiteral("DCIM/100CANON/MVI_%1.MP4").arg(i, 4, 10, QLatin1Char('0')), QByteArray(4096, 'v'));
    MainWindow *window = app.window;
    ASSERT_EQ(window->size(), MainWindow::defaultWindowSize);
    ASSERT_TRUE(app.insertCard());
    auto *header = window->findChild<MediaListHeader *>();
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(waitUntil([&] { return header->trailingText() == QStringLiteral("2 folders"); }))
        << header->trailingText().toStdString();
    settle();
    auto *trailing = window->findChild<QWidget *>(QStringLiteral("listTrailing"));
    ASSERT_NE(trailing, nullptr);
    ASSERT_TRUE(trailing->isVisible());
    // The text as drawn, for the width it has now.
    const auto *label = qobject_cast<QLabel *>(trailing);
    const auto *elided = qobject_cast<ElidedLabel *>(trailing);
    ASSERT_TRUE(label || elided);
    EXPECT_EQ(label ? label->text() : elided->shownText(), QStringLiteral("2 folders"));
    EXPECT_GE(trailing->width(), trailing->fontMetrics().horizontalAdvance(QStringLiteral("2 folders")));
}

// At the size the window opens at, at its smallest and on a full screen, with a card that fills the media stage's
// header with pills (each kind of file and the short clips left on the card) and a camera chosen: the three stages'
// titles stand on one line, the camera's name stands whole before its field's arrow, every text the window shortens
// gives its whole text on hover and to a screen reader, and nothing runs past the window's edge.
TEST(DefaultWindow, AtEachSizeTheStageTitlesShareALineAndShortenedTextsAreGivenWhole)
{
    QTemporaryDir destination;
    CardApp app([&](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Sized"));
        model.settings().setDestinationPath(destination.path());
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    for (const char *name : {"DCIM/100CANON/MVI_0100.MOV", "DCIM/100CANON/MVI_0101.MOV", "AUDIO/ZOOM0001.WAV",
                             "DCIM/100CANON/IMG_0100.CR3", "PRIVATE/M4ROOT/CLIP/C0001.XML"})
        app.card.write(QString::fromLatin1(name), QByteArray(20000, 'x'));
    MainWindow *window = app.window;
    ASSERT_TRUE(app.insertCard());
    auto *camera = window->findChild<CameraField *>();
    ASSERT_TRUE(camera);
    const QList<std::pair<QSize, QString>> cases{
        {MainWindow::defaultWindowSize, QStringLiteral("Canon R5")},
        {MainWindow::defaultWindowSize, QStringLiteral("GoPro_HERO12 Black")},
        {MainWindow::minimumWindowSize, QStringLiteral("Canon R5")},
        {MainWindow::minimumWindowSize, QStringLiteral("GoPro_HERO12 Black")},
        {QSize(1920, 1080), QStringLiteral("GoPro_HERO12 Black")},
    };
    QHash<QString, QUuid> cameras;
    for (const QString &name : {QStringLiteral("Canon R5"), QStringLiteral("GoPro_HERO12 Black")})
        cameras.insert(name, app.model->cameras().add(name, QStringLiteral("C")).id);
    for (const auto &[size, cameraName] : cases) {
        SCOPED_TRACE(std::to_string(size.width()) + "×" + std::to_string(size.height()) + ", "
                     + cameraName.toStdString());
        app.model->offloadController().selectCamera(cameras.value(cameraName));
        window->resize(size);
        settle();
        ASSERT_EQ(window->size(), size);

        // The camera's name stands before the field's arrow; shortened, it is given whole.
        ASSERT_EQ(camera->text(), cameraName);
        const QFontMetrics metrics = camera->fontMetrics();
        EXPECT_LE(camera->titleRect().left() + metrics.horizontalAdvance(camera->shownText()),
                  camera->arrowRect().left())
            << "“" << qPrintable(camera->shownText()) << "” runs into the arrow";
        EXPECT_LE(camera->arrowRect().right(), camera->rect().right()) << "the arrow is cut";
        // Where the window has room it keeps its natural size; the smallest window shortens a long name.
        if (size != MainWindow::minimumWindowSize) {
            EXPECT_EQ(camera->shownText(), cameraName) << "the field is not at its natural size";
        }
        if (camera->shownText() != cameraName) {
            EXPECT_TRUE(camera->toolTip().contains(cameraName)) << qPrintable(camera->toolTip());
        }
        EXPECT_TRUE(camera->accessibleName().contains(cameraName));

        const QList<StageHeader *> headers = window->findChildren<StageHeader *>();
        ASSERT_EQ(headers.size(), 3);
        QStringList lines;
        QSet<int> middles;
        for (const StageHeader *header : headers) {
            const int middle = header->mapTo(window, header->rect().center()).y();
            middles.insert(middle);
            lines << header->title() + u' ' + QString::number(middle);
        }
        EXPECT_EQ(middles.size(), 1) << "the titles stand at " << qPrintable(lines.join(u", "));

        // What is shortened is said whole.
        QStringList unsaid;
        for (const StageHeader *header : headers)
            if (header->shownTitle() != header->title()
                && (!header->toolTip().contains(header->title()) || !header->accessibleName().contains(header->title())))
                unsaid << header->shownTitle();
        for (const ElidedLabel *label : window->findChildren<ElidedLabel *>())
            if (label->isVisible() && label->shownText() != label->text()
                && (!label->toolTip().contains(label->text().toHtmlEscaped())
                    || label->accessibleName() != label->text()))
                unsaid << label->shownText();
        EXPECT_TRUE(unsaid.isEmpty()) << "shortened with nothing saying what they are: " << qPrintable(unsaid.join(u", "));

        // Nothing hangs past the window's edges.
        const QRect inside = window->rect();
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->isWindow() || widget->width() == 0 || scrolled(widget, window))
                continue;
            const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(inside.contains(at)) << widget->metaObject()->className() << " "
                                             << qPrintable(widget->objectName()) << " reaches " << at.right() << ","
                                             << at.bottom() << " in a window " << size.width() << "×" << size.height();
        }
    }
}

} // namespace
