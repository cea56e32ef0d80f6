/*
 * Drives the picture viewer on screen: where it puts a picture, how its bars and zoom items change
 * that, and what it does with a file it cannot load. A test writes a picture to a temporary folder
 * and gives its path to show(), which opens the viewer modally and runs the test's checks from
 * inside that modal run. The custom zoom opens a second dialog within the first; it is answered
 * from a queue the test must fill beforehand. The viewer keeps its zoom sizes in twips and its
 * widgets in pixels, so the checks convert between the two.
 */
#include <QAction>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/photo_view.h"
#include "platform/ui/look.h"
#include "tests/support/support.h"

namespace {

// One viewer serves every show() of a test, so what an earlier picture left in it is still there
// when the next is loaded. The test of unreadable files depends on this.
class PhotoViewTest : public ::testing::Test {
protected:
    // A picture file of the given size in pixels.
    QString picture(int w, int h, const char *format = "BMP")
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        // The name is made from the size and format, as in 100x80.bmp, so asking twice for the
        // same picture writes the same file again.
        const QString path = dir.filePath(QStringLiteral("%1x%2.%3").arg(w).arg(h).arg(format).toLower());
        EXPECT_TRUE(img.save(path, format));
        return path;
    }

    // Shows the viewer as its callers do; `body` runs while it is on screen.
    // Replies queued in `replies` answer the custom-zoom box ("<cancel>"
    // presses Cancel).
    int show(const QString &file, const std::function<void(frmPhotoView &)> &body)
    {
        view.mstrPictureName = file;
        // The handler meets two kinds of dialog. The viewer comes first and runs `body`; an input
        // box that `body` opens comes through here again while that call is still going on.
        ModalAnswerer answer([&](QDialog *d) {
            if (auto *box = qobject_cast<QInputDialog *>(d)) {
                ++asked;
                EXPECT_EQ(box->windowTitle(), QStringLiteral("自訂倍率"));
                EXPECT_EQ(box->textValue(), QStringLiteral("100"));
                // With nothing queued the box is answered with an empty text, which the viewer
                // refuses like a number out of range.
                const QString reply = replies.empty() ? QString() : replies.front();
                if (!replies.empty())
                    replies.pop_front();
                if (reply == QLatin1String("<cancel>"))
                    return box->reject();
                box->setTextValue(reply);
                box->accept();
                return;
            }
            // A viewer whose picture could not be loaded is already hidden here. Its `body` is
            // skipped, since the checks in it would run against a picture that was never shown.
            if (d->isVisible())
                body(view);
            else
                closedAtOnce = true;
        });
        return showModal(&view);
    }

    static QSize shownSize(const frmPhotoView &v)
    {
        return {twipsToPixels(int(v.mlngZoomWidth)), twipsToPixels(int(v.mlngZoomHeight))};
    }

    QTemporaryDir dir;
    frmPhotoView view;
    std::deque<QString> replies;
    // Counts the input boxes, so that a test can prove each trigger opened one.
    int asked = 0;
    // Set by show() but not cleared by it: a test that calls show() repeatedly must set it back to
    // false itself.
    bool closedAtOnce = false;
};

} // namespace

TEST_F(PhotoViewTest, PlacesThePictureByWhetherItFitsTheArea)
{
    struct Case {
        int w, h;
        bool centredAcross, centredDown;
    };
    // Area is about 400 x 330 pixels at the window's first size.
    const Case cases[] = {
        {100, 80, true, true},     // fits: centred, no bars
        {800, 100, false, true},   // only wider: left edge, centred down, bottom bar
        {100, 800, true, false},   // only taller: top edge, centred across, right bar
        {800, 800, false, false},  // larger both ways: top-left, both bars
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        show(picture(c.w, c.h), [&](frmPhotoView &v) {
            EXPECT_EQ(v.windowTitle(), QStringLiteral("檢視圖片"));
            EXPECT_EQ(v.mlngZoomWidth, pixelsToTwips(c.w)) << "first at its own size";
            const QRect back = v.picBack->geometry();
            const QRect img = v.imgShow->geometry();
            EXPECT_EQ(img.size(), QSize(c.w, c.h));
            // In an area 400 wide a picture of 100 starts at (400 - 100) / 2 = 150; one wider than
            // the area starts at 0.
            EXPECT_EQ(img.x(), c.centredAcross ? (back.width() - c.w) / 2 : 0);
            EXPECT_EQ(img.y(), c.centredDown ? (back.height() - c.h) / 2 : 0);
            // The names run against the direction: fsbVertical is the bar for the width and is
            // enabled when the picture is too wide, fsbHorizontal the one for the height.
            EXPECT_EQ(v.fsbVertical->isEnabled(), !c.centredAcross);
            EXPECT_EQ(v.fsbHorizontal->isEnabled(), !c.centredDown);
            EXPECT_EQ(v.fsbHorizontal->value(), 0);
            EXPECT_EQ(v.fsbVertical->value(), 0);
        });
    }
}

TEST_F(PhotoViewTest, BarsMoveThePictureEdgeToEdgeAndResizeResetsThem)
{
    show(picture(800, 100), [&](frmPhotoView &v) {
        const int W = v.picBack->width();
        // The bar's value is a percentage of the part that does not fit. In an area 400 wide, 100
        // puts the picture at 400 - 800 = -400, so its last pixel is at -400 + 799 = 399, which is
        // W - 1.
        v.fsbVertical->setValue(100);
        EXPECT_EQ(v.imgShow->geometry().right(), W - 1) << "right edge meets the area's";
        v.fsbVertical->setValue(50);
        EXPECT_EQ(v.imgShow->x(), qRound(0.5 * (W - 800)));

        v.resize(v.width() + 60, v.height() + 40);
        // Pending events are run before the geometry is read, so that work the resize has posted
        // is done by then.
        QCoreApplication::processEvents();
        EXPECT_EQ(v.picBack->width(), W + 60);
        EXPECT_EQ(v.fsbVertical->value(), 0);
        EXPECT_EQ(v.imgShow->x(), 0);
        EXPECT_EQ(v.fsbHorizontal->geometry().left(), v.picBack->geometry().right() + 1);
    });
}

TEST_F(PhotoViewTest, ZoomItemsStartFromTheOwnSize)
{
    show(picture(100, 60), [&](frmPhotoView &v) {
        const long w = pixelsToTwips(100), h = pixelsToTwips(60);
        v.mmuZoom[6]->trigger();  // 175%
        EXPECT_EQ(v.mmuZoom[6]->text(), QStringLiteral("175%"));
        // At 15 twips to the pixel, 100 x 60 pixels are 1500 x 900 twips, and 175% of that is 2625
        // x 1575.
        EXPECT_EQ(v.mlngZoomWidth, w * 175 / 100);
        EXPECT_EQ(v.mlngZoomHeight, h * 175 / 100);
        EXPECT_EQ(v.imgShow->size(), shownSize(v));
        v.mmuZoom[1]->trigger();  // 50%, not half of 175%
        EXPECT_EQ(v.mlngZoomWidth, w / 2);
        EXPECT_EQ(v.mlngZoomHeight, h / 2);
    });
    // Halves go to the even neighbour: 45 x 15 twips at 10% is 4.5 x 1.5.
    show(picture(3, 1), [&](frmPhotoView &v) {
        // An assertion, because the numbers below hold only where three pixels are 45 twips.
        ASSERT_EQ(v.mlngZoomWidth, 45);
        v.ZoomPicture(10);
        EXPECT_EQ(v.mlngZoomWidth, 4);
        EXPECT_EQ(v.mlngZoomHeight, 2);
        // Again from the own size, not from the 10% just set: 45 x 0.3 = 13.5 goes up to 14, and
        // 15 x 0.3 = 4.5 goes down to 4.
        v.ZoomPicture(30);
        EXPECT_EQ(v.mlngZoomWidth, 14);
        EXPECT_EQ(v.mlngZoomHeight, 4);
    });
}

TEST_F(PhotoViewTest, CustomZoomAcceptsTenToSevenHundred)
{
    struct Case {
        const char *reply;
        int percent;  // 0: refused
    };
    // Both limits are accepted. Leading blanks are skipped and reading stops at the first
    // character that is not part of a number, so "  150abc" is 150 while "a5" gives nothing. A
    // fraction does not count: 12.5 is taken as 12.
    const Case cases[] = {{"9", 0},      {"701", 0},  {"700", 700}, {"10", 10}, {"12.5", 12},
                          {"10.5", 10},  {"a5", 0},   {"", 0},      {"<cancel>", 0}, {"  150abc", 150}};
    show(picture(40, 40), [&](frmPhotoView &v) {
        const long own = pixelsToTwips(40);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.reply);
            // Back to the own size before each reply, so that a refused one can be compared with a
            // known width.
            v.ZoomPicture(100);
            MessageRecorder messages;
            // Queued before the trigger, because the box opens and is answered while trigger() is
            // still running.
            replies.push_back(QString::fromUtf8(c.reply));
            v.mmuCustom->trigger();
            if (c.percent == 0) {
                // Cancel is not told apart from a bad number: it brings the same message.
                EXPECT_TRUE(messages.saw(QStringLiteral("倍率必須介於 10 與 700 之間！"),
                                         QStringLiteral("顯示倍率")));
                EXPECT_EQ(v.mlngZoomWidth, own) << "the zoom stays";
            } else {
                EXPECT_TRUE(messages.shown().empty());
                EXPECT_EQ(v.mlngZoomWidth, long(std::nearbyint(own * c.percent / 100.0)));
            }
        }
    });
    EXPECT_EQ(asked, int(std::size(cases)));
}

TEST_F(PhotoViewTest, UnreadablePictureIsReportedAndTheProgramGoesOn)
{
    // The file exists and is named like a picture, so it is the content that fails, not the search
    // for the file.
    QFile notPicture(dir.filePath("note.jpg"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("this is not a picture");
    notPicture.close();

    struct Case {
        QString file, text, title;
    };
    const Case cases[] = {
        {dir.filePath("missing.bmp"), QStringLiteral("找不到檔案"), QStringLiteral("錯誤代碼:53")},
        {notPicture.fileName(), QStringLiteral("無效的圖片"), QStringLiteral("錯誤代碼:481")},
    };

    // A good picture first: a failed one afterwards must change nothing.
    show(picture(100, 60), [](frmPhotoView &) {});
    const long width = view.mlngZoomWidth;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        MessageRecorder messages;
        closedAtOnce = false;
        EXPECT_EQ(show(c.file, [](frmPhotoView &) { ADD_FAILURE() << "viewer stayed open"; }),
                  QDialog::Rejected);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw(c.text, c.title));
        EXPECT_EQ(messages.shown().front().style, int(vbExclamation));
        EXPECT_TRUE(closedAtOnce);
        EXPECT_FALSE(view.isVisible());
        // The name was set by the caller and keeps the failed path, while the zoom width is still
        // that of the good picture. The two no longer belong together after a failed load.
        EXPECT_EQ(view.mstrPictureName, c.file);
        EXPECT_EQ(view.mlngZoomWidth, width);
    }
}
