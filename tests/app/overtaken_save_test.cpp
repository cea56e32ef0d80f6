// Every master and document form the main window opens, on one stored
// record: a save from a fresh screen and a second one after it go through;
// once another workstation has changed what the form writes, its save and
// its delete are refused under the form's own titles, in words that say
// nothing of the screen's was written and the stored record comes back,
// and the record is shown as stored. The masters that keep a picture
// compare it too.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>

#include "core/main_form.h"
#include "core/record_form.h"
#include "core/record_picture.h"
#include "core/store_error.h"
#include "masters/die_form.h"
#include "masters/product_form.h"
#include "platform/db/db.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// A form, its record, and a text column of the record it shows in a box.
struct Case {
    const char *form;
    const char *key;
    const char *column;
    // What the screen types twice, what another workstation stores, what the
    // screen types then, and what another workstation stores before a delete.
    std::array<const char *, 5> values = {"甲", "乙", "丙", "丁", "戊"};
};

class OvertakenSaves : public EveryFormTest {
protected:
    std::string shown() const { return messages.said(); }
};

}  // namespace

TEST_F(OvertakenSaves, EveryRecordFormRefusesASaveOrDeleteOverAnotherWorkstationsChange)
{
    const std::array<const char *, 5> dates = {"1151202", "1151203", "1151204", "1151205", "1151206"};
    const Case cases[] = {
        {"frm客戶管理系統", "A01", "備註"},
        {"frm廠商管理系統", "V01", "備註"},
        {"frm員工管理系統", "E01", "通訊地址"},
        {"frm片語基本資料", "01-001", "內容"},
        {"frm備忘錄及公告", "115120101", "對象"},
        {"frm產品管理系統", "A01-0001", "產品說明1"},
        {"frm刀模管理系統", "R001", "說明"},
        {"frm銀行基本資料", "004", "戶名"},
        {"frm科目管理系統", "101", "科目"},
        {"frm物料管理系統", "1151201001", "說明1"},
        {"frm報價作業系統1", "115120001", "聯絡人"},
        {"frm訂單作業系統", "115120001", "品名"},
        {"frm送貨作業系統", "115120001", "備註1"},
        {"frm入庫作業系統", "115120001", "備註"},
        {"frm出庫作業系統", "115120001", "備註"},
        {"frm採購作業系統", "1151200001", "傳真號碼"},
        {"frm物料入庫作業", "1151200001", "備註"},
        {"frm物料出庫作業", "1151200001", "備註"},
        {"frm發票列印作業", "AB12345678", "備註1"},
        {"frm客戶發票登錄", "AC00000001", "說明"},
        {"frm廠商發票登錄", "AD00000001", "說明"},
        {"frm收款銷帳作業", "1151201001", "備註"},
        {"frm付款銷帳作業", "1151201001", "備註"},
        {"frm間接費用管理", "1151201001", "日期", dates},
        {"frm間接收入管理", "1151201001", "日期", dates},
    };
    expectACaseForEveryRecordForm(cases);

    storeOneRecordOfEach();
    messages.setFallback(vbYes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        f->ShowForEdit(S(c.key));
        ASSERT_EQ(f->CurrentCode(), S(c.key)) << shown();
        const RecordFormSpec &definition = f->definition();
        const QString stored = QStringLiteral("select %1 from \"%2\" where %3 = ?")
                                   .arg(S(c.column), definition.table, keyColumn(definition));
        const auto storedValue = [&] { return db::scalar(stored, {S(c.key)}).toString(); };
        const auto storeElsewhere = [&](const char *value) {
            db::execute(QStringLiteral("update \"%1\" set %2 = ? where %3 = ?").arg(definition.table, S(c.column), keyColumn(definition)),
                        {S(value), S(c.key)});
        };
        QLineEdit *box = boxOf(f, S(c.column));
        ASSERT_NE(box, nullptr);

        // From a fresh screen, and again from the screen the save left.
        messages.clear();
        box->setText(S(c.values[0]));
        ASSERT_TRUE(f->SaveRecord(true)) << shown();
        box = boxOf(f, S(c.column));
        box->setText(S(c.values[1]));
        ASSERT_TRUE(f->SaveRecord(true)) << shown();
        EXPECT_EQ(storedValue(), S(c.values[1]));

        storeElsewhere(c.values[2]);
        box = boxOf(f, S(c.column));
        box->setText(S(c.values[3]));
        messages.clear();
        EXPECT_FALSE(f->SaveRecord(true));
        EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, definition.saveEditErrorTitle)) << shown();
        EXPECT_EQ(storedValue(), S(c.values[2]));
        EXPECT_EQ(boxOf(f, S(c.column))->text(), S(c.values[2]));
        EXPECT_FALSE(f->RecordChanged());

        storeElsewhere(c.values[4]);
        messages.clear();
        f->DeleteRecord();
        EXPECT_TRUE(messages.saw(kChangedBeforeDeleteMessage, definition.deleteErrorTitle)) << shown();
        EXPECT_EQ(storedValue(), S(c.values[4]));
        EXPECT_EQ(boxOf(f, S(c.column))->text(), S(c.values[4]));
        destroyWorkForms();
    }
}

namespace {

// A picture file a screen can choose, and its bytes.
QByteArray pictureBytes(Qt::GlobalColor colour)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A master that keeps a picture beside its text columns.
struct PictureCase {
    const char *form;
    const char *table;
    const char *keyColumn;
    const char *key;
    const char *column;  // a text the screens change
    std::function<RecordForm *()> make;
    std::function<RecordPicture *(RecordForm *)> picture;
};

}  // namespace

// A stale screen never writes back its picture over another workstation's:
// with the other's picture stored since, a save that changed only a text is
// refused and shows the stored picture; and so is a delete. A picture nobody
// else changed never refuses: none at all, one set on this screen and saved
// twice, one left as read.
TEST_F(OvertakenSaves, AStalePictureIsRefusedAndAnUnchangedOneNever)
{
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C001"), S("大華")});
    const PictureCase cases[] = {
        {"frm產品管理系統", "產品資料", "產品代號", "C001-0001", "產品說明2", [] { return new frm產品管理系統; },
         [](RecordForm *f) { return static_cast<frm產品管理系統 *>(f)->picture; }},
        {"frm刀模管理系統", "刀模資料", "刀模編號", "R001", "說明", [] { return new frm刀模管理系統; },
         [](RecordForm *f) { return static_cast<frm刀模管理系統 *>(f)->picture; }},
    };
    const QByteArray first = pictureBytes(Qt::red), second = pictureBytes(Qt::blue);
    QFile file(data.file(S("picture2.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(second);
    file.close();
    const ChooseOpenFileFn chooser = chooseOpenFile;
    chooseOpenFile = [&](QWidget *, const QString &, const QString &) { return file.fileName(); };
    messages.setFallback(vbYes);

    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.form);
        const QString where = S(c.keyColumn) + S(" = ?");
        if (QString::fromUtf8(c.table) == S("產品資料"))
            insertRow(S(c.table), {S(c.keyColumn), S("產品名稱"), S("客戶代號")}, {S(c.key), S("貼紙"), S("C001")});
        else
            insertRow(S(c.table), {S(c.keyColumn)}, {S(c.key)});
        db::execute(QStringLiteral("update %1 set \"IMAGE\" = ? where %2").arg(S(c.table), where), {first, S(c.key)});
        const auto storedPicture = [&] {
            return QCryptographicHash::hash(
                db::scalar(QStringLiteral("select \"IMAGE\" from %1 where %2").arg(S(c.table), where), {S(c.key)})
                    .toByteArray(),
                QCryptographicHash::Md5);
        };
        const auto storedText = [&] {
            return db::scalar(QStringLiteral("select %1 from %2 where %3").arg(S(c.column), S(c.table), where), {S(c.key)})
                .toString();
        };
        const QByteArray secondMd5 = QCryptographicHash::hash(second, QCryptographicHash::Md5);

        std::unique_ptr<RecordForm> a(c.make()), b(c.make());
        for (RecordForm *f : {a.get(), b.get()}) {
            showActive(f);
            f->FirstActivation();
            f->ShowForEdit(S(c.key));
            ASSERT_EQ(c.picture(f)->bytesForSave(), first) << shown();
        }

        // B sets picture 2 and saves it twice.
        c.picture(b.get())->cmdLoadPhoto->click();
        messages.clear();
        ASSERT_TRUE(b->SaveRecord(true)) << shown();
        ASSERT_TRUE(b->SaveRecord(true)) << shown();
        EXPECT_EQ(storedPicture(), secondMd5);

        // A, still showing picture 1, changes a text only.
        boxOf(a.get(), S(c.column))->setText(S("甲"));
        messages.clear();
        EXPECT_FALSE(a->SaveRecord(true));
        EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, S("更新錯誤"))) << shown();
        EXPECT_EQ(storedPicture(), secondMd5);
        EXPECT_EQ(storedText(), QString());
        EXPECT_EQ(c.picture(a.get())->bytesForSave(), second);
        // Shown as stored, its save goes through and keeps picture 2.
        boxOf(a.get(), S(c.column))->setText(S("甲"));
        ASSERT_TRUE(a->SaveRecord(true)) << shown();
        EXPECT_EQ(storedPicture(), secondMd5);
        EXPECT_EQ(storedText(), S("甲"));

        // A clears the picture: B's delete, over picture 2, is refused.
        b->ShowForEdit(S(c.key));
        c.picture(a.get())->cmdClear->click();
        ASSERT_TRUE(a->SaveRecord(true)) << shown();
        messages.clear();
        b->DeleteRecord();
        EXPECT_TRUE(messages.saw(kChangedBeforeDeleteMessage, S("刪除錯誤"))) << shown();
        EXPECT_EQ(countRows(S(c.table), where, {S(c.key)}), 1);

        // No picture at all: B, shown again, saves twice.
        EXPECT_FALSE(c.picture(b.get())->hasPicture());
        boxOf(b.get(), S(c.column))->setText(S("乙"));
        ASSERT_TRUE(b->SaveRecord(true)) << shown();
        boxOf(b.get(), S(c.column))->setText(S("丙"));
        ASSERT_TRUE(b->SaveRecord(true)) << shown();
        EXPECT_EQ(storedText(), S("丙"));
        EXPECT_EQ(countRows(S(c.table), where + S(" and \"IMAGE\" is null"), {S(c.key)}), 1);
    }
    chooseOpenFile = chooser;
}
