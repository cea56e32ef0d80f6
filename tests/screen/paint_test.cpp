// Every form the main window opens is drawn on the screen once it has
// opened: what the X server shows of its window is what the form renders.
// A form that holds its painting across its first record can be mapped,
// take keys and still show the main window underneath; only a real window
// system shows that, so this runs under Xvfb (xvfb-run), never offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "core/main_form.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

// One record in each table a form opens on, as few columns as it takes.
void storeOneRecordOfEach()
{
    struct Row {
        const char *table;
        QStringList columns;
        QVariantList values;
    };
    const QString day = QStringLiteral("1151201");
    const std::vector<Row> rows = {
        {"客戶資料", {"客戶代號", "客戶簡稱", "客戶全銜"}, {"A01", "大華", "大華印刷有限公司"}},
        {"廠商資料", {"廠商代號", "廠商簡稱", "廠商全銜"}, {"V01", "永豐", "永豐紙業有限公司"}},
        {"員工資料", {"員工代號", "員工姓名"}, {"E01", "王小明"}},
        {"片語資料", {"代號", "類別", "內容"}, {"0001", "01-單位", "張"}},
        {"備忘錄", {"代號", "日期", "摘要1"}, {"0001", day, "盤點"}},
        {"產品資料", {"產品代號", "客戶代號", "產品名稱"}, {"A01-001", "A01", "貼紙"}},
        {"刀模資料", {"刀模編號", "說明"}, {"R001", "圓形"}},
        {"銀行資料", {"銀行代號", "銀行名稱"}, {"004", "台灣銀行"}},
        {"科目資料", {"代號", "科目"}, {"101", "文具"}},
        {"物料資料", {"物料號碼", "物料代號", "規格"}, {"M0001", "PP", "A4"}},
        {"報價資料", {"報價單號", "報價日期", "客戶代號"}, {"Q115120001", day, "A01"}},
        {"報價明細", {"報價單號", "序", "項目"}, {"Q115120001", 1, "貼紙"}},
        {"訂單資料", {"工單單號", "異動日期", "客戶代號", "品名"}, {"115120001", day, "A01", "貼紙"}},
        {"送貨資料", {"送貨單號", "送貨日期", "客戶代號"}, {"1151200001", day, "A01"}},
        {"送貨明細資料", {"送貨單號", "序", "印件名稱", "數量"}, {"1151200001", 1, "貼紙", 13}},
        {"產品入庫資料", {"入庫單號", "入庫日期", "產品代號"}, {"I115120001", day, "A01-001"}},
        {"產品出庫資料", {"出庫單號", "出庫日期", "產品代號"}, {"O115120001", day, "A01-001"}},
        {"採購資料", {"採購單號", "採購日期", "廠商代號"}, {"P115120001", day, "V01"}},
        {"採購明細資料", {"採購單號", "序", "物料代號"}, {"P115120001", 1, "PP"}},
        {"物料入庫資料", {"入庫單號", "入庫日期", "廠商代號"}, {"R115120001", day, "V01"}},
        {"物料入庫明細", {"入庫單號", "序", "物料代號"}, {"R115120001", 1, "PP"}},
        {"物料出庫資料", {"出庫單號", "出庫日期"}, {"S115120001", day}},
        {"物料出庫明細", {"出庫單號", "序", "物料代號"}, {"S115120001", 1, "PP"}},
        {"發票列印作業", {"發票號碼", "建檔日期", "客戶代號", "作廢"}, {"AB12345678", day, "A01", "N"}},
        {"發票明細", {"發票號碼", "序", "發票品名"}, {"AB12345678", 1, "貼紙"}},
        {"客戶發票登錄", {"發票號碼", "發票日期", "客戶代號"}, {"AC00000001", day, "A01"}},
        {"廠商發票登錄", {"發票號碼", "發票日期", "廠商代號"}, {"AD00000001", day, "V01"}},
        {"收款銷帳資料", {"銷帳單號", "日期", "客戶代號"}, {"115120001", day, "A01"}},
        {"付款銷帳資料", {"付款單號", "日期", "廠商代號"}, {"115120001", day, "V01"}},
        {"間接費用資料", {"單號", "日期"}, {"E1151200001", day}},
        {"間接費用明細", {"單號", "序", "科目"}, {"E1151200001", 1, "101"}},
        {"間接收入資料", {"單號", "日期"}, {"I1151200001", day}},
        {"間接收入明細", {"單號", "序", "科目"}, {"I1151200001", 1, "101"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.table);
        insertRow(QString::fromUtf8(r.table), r.columns, r.values);
    }
}

QImage asRgb(const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_RGB32); }

// The share of the form's pixels that the screen shows as the form drew them.
double shownShare(QWidget *form)
{
    const QImage own = asRgb(form->grab());
    const QImage shown = asRgb(form->screen()->grabWindow(form->winId()));
    if (own.size() != shown.size() || own.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < own.width(); ++x)
            same += a[x] == b[x];
    }
    return double(same) / (qint64(own.width()) * own.height());
}

// Lets the opening run to its end as a user would wait for it: the window
// exposed, then no event for a while.
void settle(QWidget *form)
{
    if (QWindow *w = form->windowHandle())
        (void)QTest::qWaitForWindowExposed(w, 3000);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

class Painting : public EveryFormTest {
protected:
    void SetUp() override
    {
        EveryFormTest::SetUp();
        QApplication::setCursorFlashTime(0);  // a caret that blinks differs between two looks
        SharedValues &s = shared();
        s.LoginOk = true;
        s.CurrentUser = QStringLiteral("陳經理");
        s.AdminName = s.CurrentUser;
        for (int g = 0; g < kPermissionGroupCount; ++g) {
            s.GroupLevels[size_t(g)] = QStringLiteral("1");
            s.DetailRights[size_t(g)] = AdministratorRights();
        }
    }

    // Opens every form as the user does (category, tile; 維護's menu) and
    // checks what the screen shows of it.
    void everyFormPaints()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        messages.setFallback(vbYes);
        frm主畫面 w;
        w.show();
        settle(&w);
        std::vector<std::pair<QString, std::function<void()>>> openers;
        for (const TileInfo &t : mainWindowTiles()) {
            if (!t.form)
                continue;
            openers.emplace_back(QString::fromUtf8(t.form), [&w, t] {
                w.categoryButton(QStringLiteral("cmd") + QString::fromUtf8(t.panel).mid(3))->click();
                QApplication::processEvents();
                ImageTile *tile = w.tile(QString::fromUtf8(t.tile));
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            });
        }
        for (QAction *a : w.m維護->actions())
            openers.emplace_back(a->text(), [a] { a->trigger(); });

        for (const auto &[name, open] : openers) {
            SCOPED_TRACE(name.toStdString());
            const QWidgetList before = QApplication::topLevelWidgets();
            open();
            QWidget *form = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != &w && !before.contains(top))
                    form = top;
            if (!form)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top != &w && top->isActiveWindow())
                        form = top;
            ASSERT_NE(form, nullptr) << "no window opened";
            settle(form);
            EXPECT_GE(shownShare(form), 0.99) << "the screen does not show what the form drew";
            form->close();
            QApplication::processEvents();
            destroyWorkForms();
            QApplication::processEvents();
        }
    }
};

}  // namespace

TEST_F(Painting, EveryFormOnEmptyTables) { everyFormPaints(); }

TEST_F(Painting, EveryFormOnAStoredRecord)
{
    storeOneRecordOfEach();
    everyFormPaints();
}
