#include "ui/shell/OpeningNotice.h"
#include "ui/shell/PathNotice.h"
#include "support/HangLimit.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool busyPointer()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

QMessageBox *openingBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(OpeningNotice::boxName) && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

class OpeningNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, HangLimit::msecs));
    }
    void TearDown() override
    {
        // Every notice gave the pointer back.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
        }
    }

    // Waits until the notice has ended: with it goes its timer, so no box can come after.
    static bool ended(const QPointer<OpeningNotice> &notice)
    {
        return waitUntil([&] { return notice.isNull(); });
    }

    QWidget window;
};

} // namespace

// The pointer shows at once that something is being opened; a desktop that answers quickly shows no box.
TEST_F(OpeningNoticeTest, AQuickAnswerShowsOnlyTheBusyPointer)
{
    QPointer<OpeningNotice> notice = OpeningNotice::start(OpeningNotice::fileManagerTitle(), &window);
    EXPECT_TRUE(busyPointer());
    EXPECT_TRUE(notice->showsBusyPointer());
    EXPECT_EQ(notice->box(), nullptr);
    notice->opened();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(ended(notice));
    EXPECT_EQ(openingBox(), nullptr);
}

// A slow desktop: the box says the file manager is being opened; when it fails, the same box, where the user is
// looking, says where the folder is; when it works, the box goes.
TEST_F(OpeningNoticeTest, ASlowAnswerShowsTheBoxThatTheFailureIsToldIn)
{
    for (const bool works : {false, true}) {
        SCOPED_TRACE(works ? "the desktop opens it" : "the desktop cannot");
        QPointer<OpeningNotice> notice = OpeningNotice::start(OpeningNotice::fileManagerTitle(), &window);
        ASSERT_TRUE(waitUntil([&] { return openingBox() != nullptr; }));
        QPointer<QMessageBox> box = openingBox();
        EXPECT_EQ(notice->box(), box);
        EXPECT_EQ(box->text(), QStringLiteral("Opening the file manager…"));
        EXPECT_FALSE(busyPointer()) << "the box tells it now";
        const QPoint place = box->pos();
        if (works) {
            notice->opened();
            EXPECT_TRUE(box.isNull() || !box->isVisible());
        } else {
            QMessageBox *told = notice->failed(PathNotice::notShownTitle(), PathNotice::notShownMessage(QStringLiteral("It is")),
                                               QStringLiteral("/srv/Footage"));
            EXPECT_EQ(told, box.data());
            EXPECT_TRUE(told->isVisible());
            EXPECT_EQ(told->pos(), place);
            EXPECT_EQ(told->objectName(), QStringLiteral("pathNotice"));
            EXPECT_EQ(told->text(), PathNotice::notShownTitle());
            EXPECT_EQ(told->informativeText(), QStringLiteral("It is in this folder:\n\n/srv/Footage"));
            EXPECT_NE(told->findChild<QPushButton *>(QString::fromLatin1(PathNotice::copyButtonName)), nullptr);
            EXPECT_EQ(told->buttons().size(), 2) << "Copy Path and OK, the box's Close gone";
            told->close();
        }
        ASSERT_TRUE(ended(notice));
    }
}

// A failure before the box shows says so at once in a notice of its own; a box the user closed comes back as the
// notice when the desktop fails.
TEST_F(OpeningNoticeTest, AFailureIsAlwaysTold)
{
    QPointer<OpeningNotice> quick = OpeningNotice::start(OpeningNotice::mailTitle(), &window);
    QPointer<QMessageBox> told = quick->failed(PathNotice::reportNotSentTitle(), QStringLiteral("The report is here:"),
                                               QStringLiteral("/tmp/report"));
    ASSERT_FALSE(told.isNull());
    EXPECT_TRUE(told->isVisible());
    EXPECT_EQ(told->text(), PathNotice::reportNotSentTitle());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    told->close();
    ASSERT_TRUE(ended(quick));

    QPointer<OpeningNotice> slow = OpeningNotice::start(OpeningNotice::mailTitle(), &window);
    ASSERT_TRUE(waitUntil([&] { return openingBox() != nullptr; }));
    EXPECT_EQ(openingBox()->text(), QStringLiteral("Opening your mail program…"));
    QPointer<QMessageBox> box = openingBox();
    box->close();
    ASSERT_TRUE(waitUntil([&] { return box.isNull(); }));
    told = slow->failed(PathNotice::reportNotSentTitle(), QStringLiteral("The report is here:"), QStringLiteral("/tmp/r"));
    ASSERT_FALSE(told.isNull());
    EXPECT_TRUE(told->isVisible());
    ASSERT_TRUE(ended(slow));
}
