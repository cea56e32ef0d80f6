// The editors of a record its table holds alone (the company row, the
// default remarks, the invoice tracks): saves from a fresh editor, on an
// empty table, and a second one after it go through; once another
// workstation has stored something else, the save is refused under the
// editor's save title, nothing of the screen's is written and the editor
// shows what is stored, after which its save goes through.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>
#include <functional>
#include <memory>

#include "admin/company_form.h"
#include "core/line_sheet.h"
#include "core/store_error.h"
#include "invoices/invoice_track_form.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "purchasing/purchase_remark_form.h"
#include "sales/default_remark_form.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// An editor, one text of its record, and that text as stored.
struct EditorCase {
    const char *name;
    const char *table;
    const char *column;
    std::function<QWidget *()> make;
    std::function<QString(QWidget *)> text;
    std::function<void(QWidget *, const QString &)> type;
    std::function<void(QWidget *)> save;
};

template <class Form>
Form *as(QWidget *w)
{
    return static_cast<Form *>(w);
}

}  // namespace

TEST(OvertakenEditors, ASaveOverAnotherWorkstationsChangeIsRefusedAndShowsWhatIsStored)
{
    const EditorCase cases[] = {
        {"company", "公司基本資料", "電話", [] { return new frm公司基本資料; },
         [](QWidget *w) { return as<frm公司基本資料>(w)->txt電話->text(); },
         [](QWidget *w, const QString &t) { as<frm公司基本資料>(w)->txt電話->setText(t); },
         [](QWidget *w) { as<frm公司基本資料>(w)->SaveCompanyData(); }},
        {"quotation remark", "備註預設值1", "備註", [] { return new frm備註預設值1; },
         [](QWidget *w) { return as<frm備註預設值1>(w)->txt備註->toPlainText(); },
         [](QWidget *w, const QString &t) { as<frm備註預設值1>(w)->txt備註->setPlainText(t); },
         [](QWidget *w) { as<frm備註預設值1>(w)->SaveDefaultQuoteRemark(); }},
        {"delivery remarks", "送貨備註預設", "備註3", [] { return new frm送貨備註預設; },
         [](QWidget *w) { return as<frm送貨備註預設>(w)->txt備註[2]->text(); },
         [](QWidget *w, const QString &t) { as<frm送貨備註預設>(w)->txt備註[2]->setText(t); },
         [](QWidget *w) { as<frm送貨備註預設>(w)->SaveDeliveryRemarkDefaults(); }},
        {"purchase remarks", "採購備註預設", "備註8", [] { return new frm採購備註預設; },
         [](QWidget *w) { return as<frm採購備註預設>(w)->txt備註[7]->text(); },
         [](QWidget *w, const QString &t) { as<frm採購備註預設>(w)->txt備註[7]->setText(t); },
         [](QWidget *w) { as<frm採購備註預設>(w)->SavePurchaseRemarks(); }},
        // One track: its number is the text.
        {"invoice tracks", "發票月份資料", "發票號碼", [] { return new frm發票月份資料; },
         [](QWidget *w) { return as<frm發票月份資料>(w)->fml明細->textRC(1, 2); },
         [](QWidget *w, const QString &t) {
             auto *f = as<frm發票月份資料>(w);
             f->fml明細->setTextRC(1, 1, S("1151201"));
             f->fml明細->setTextRC(1, 2, t);
             f->Lines->LineCount = 1;
         },
         [](QWidget *w) { as<frm發票月份資料>(w)->SaveInvoiceTracks(); }},
    };
    // What the editor types twice, what another workstation stores, then
    // what the editor types.
    const std::array<QString, 4> values = {S("AB00000001"), S("AB00000002"), S("CD00000003"), S("CD00000004")};
    for (const EditorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder data;
        MessageRecorder messages;
        messages.setFallback(vbYes);
        const QString stored = QStringLiteral("select %1 from %2").arg(S(c.column), S(c.table));
        std::unique_ptr<QWidget> f(c.make());
        showActive(f.get());

        for (const QString &v : {values[0], values[1]}) {
            messages.clear();
            c.type(f.get(), v);
            c.save(f.get());
            EXPECT_TRUE(messages.saw(S("資料儲存完畢!"), S("資料儲存"))) << messages.said();
        }
        EXPECT_EQ(countRows(S(c.table)), 1);
        EXPECT_EQ(db::scalar(stored).toString(), values[1]);

        db::execute(QStringLiteral("update %1 set %2 = ?").arg(S(c.table), S(c.column)), {values[2]});
        c.type(f.get(), values[3]);
        messages.clear();
        c.save(f.get());
        EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, S("儲存錯誤"))) << messages.said();
        EXPECT_FALSE(messages.saw(S("資料儲存完畢!")));
        EXPECT_EQ(db::scalar(stored).toString(), values[2]);
        EXPECT_EQ(c.text(f.get()), values[2]);

        c.type(f.get(), values[3]);
        messages.clear();
        c.save(f.get());
        EXPECT_TRUE(messages.saw(S("資料儲存完畢!"), S("資料儲存"))) << messages.said();
        EXPECT_EQ(db::scalar(stored).toString(), values[3]);
    }
}
