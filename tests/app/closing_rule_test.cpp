// One closing rule for every master and document form the main window opens:
// unchanged, Esc and the close box close as the form is written (its own
// leave question, or at once); changed (a box or a line), they ask to save
// first, and Cancel keeps the form with what was typed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "core/document_form.h"
#include "core/main_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "invoices/register_invoices.h"
#include "masters/register_masters.h"
#include "platform/sheet/sheet.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

class ClosingRule : public EveryFormTest {
protected:
    // A fresh instance, shown as the main window shows it, on a new record.
    static QPointer<RecordForm> openNew(const QString &name)
    {
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(name));
        showActive(f);
        f->FirstActivation();
        f->StartNew();
        QApplication::processEvents();
        return f;
    }

    // The first box a user can type into (not a date).
    static QLineEdit *typableBox(RecordForm *f)
    {
        for (const RecordField &field : f->definition().fields) {
            QLineEdit *b = f->box(field.box);
            if (b && b->isVisibleTo(f) && b->isEnabled() && !b->isReadOnly() && !field.rocDate && !field.rocMonth
                && !field.rocDashedDate)
                return b;
        }
        return nullptr;
    }

    // A column of the first sheet a line can be typed into without a
    // look-up: a number where there is one, else a plain text; 0 none.
    static int typableColumn(DocumentForm *d)
    {
        const LineSheetSpec &s = d->lineSheet()->definition();
        if (s.linesFromSourceOnly || !d->lineSheet()->sheet->isVisibleTo(d))
            return 0;
        int text = 0;
        for (int i = 0; i < int(s.columns.size()); ++i) {
            const LineColumn &c = s.columns[size_t(i)];
            if (c.hidden || c.picks || !c.phraseCategory.isEmpty() || !c.listCategory.isEmpty())
                continue;
            if (c.kind == LineColumn::Number || c.kind == LineColumn::Whole)
                return i + 1;
            if (c.kind == LineColumn::Text && text == 0)
                text = i + 1;
        }
        return text;
    }

    static void escape(RecordForm *f)
    {
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w && f->isAncestorOf(w) ? w : f, Qt::Key_Escape);
        QApplication::processEvents();
    }
    static bool gone(const QPointer<RecordForm> &f)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !f || !f->isVisible();
    }

};

} // namespace

TEST_F(ClosingRule, UnchangedClosesAsWrittenChangedAsksFirstAndCancelKeepsTheForm)
{
    const QStringList names = recordFormNames();
    EXPECT_GE(names.size(), 20) << names.join(u' ').toStdString();
    int withLines = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Unchanged: Esc closes as written, the close box likewise.
        for (const bool byEsc : {true, false}) {
            QPointer<RecordForm> f = openNew(name);
            const QString written = f->definition().closeQuestion;
            messages.clear();
            messages.setFallback(vbYes);
            if (byEsc)
                escape(f);
            else
                f->close();
            EXPECT_TRUE(gone(f)) << (byEsc ? "Esc" : "close box");
            EXPECT_FALSE(messages.saw(kSaveChangesQuestion));
            if (written.isEmpty())
                EXPECT_TRUE(messages.shown().empty()) << messages.last().toStdString();
            else
                EXPECT_TRUE(messages.saw(written));
        }

        // Changed, in a header box and (documents) in a line.
        for (const bool inLine : {false, true}) {
            QPointer<RecordForm> f = openNew(name);
            auto *doc = qobject_cast<DocumentForm *>(f.data());
            if (inLine && !doc) {
                f->close();
                gone(f);
                continue;
            }
            QString typed;
            std::function<QString()> kept;
            if (!inLine) {
                QLineEdit *b = typableBox(f);
                ASSERT_NE(b, nullptr);
                b->setFocus();
                QTest::keyClicks(b, QStringLiteral("7"));
                typed = b->text();
                kept = [b] { return b->text(); };
            } else {
                const int col = typableColumn(doc);
                if (col == 0) {
                    f->close();
                    gone(f);
                    continue;
                }
                ++withLines;
                Sheet *sheet = doc->lineSheet()->sheet;
                sheet->setFocus();
                sheet->setActiveCell(1, col);
                QTest::keyClicks(sheet->view(), QStringLiteral("7"));
                QTest::keyClick(sheet->view(), Qt::Key_Return);  // taken
                QApplication::processEvents();
                ASSERT_EQ(doc->lineSheet()->LineCount, 1);
                typed = vb::Trim(sheet->textRC(1, col));
                kept = [sheet, col] { return vb::Trim(sheet->textRC(1, col)); };
            }
            ASSERT_TRUE(f->RecordChanged());
            messages.clear();
            messages.answer(vbCancel);
            escape(f);
            EXPECT_TRUE(messages.saw(kSaveChangesQuestion, QStringLiteral("詢問"))) << messages.last().toStdString();
            EXPECT_EQ(messages.shown().size(), 1u) << "one question, not the leave question too";
            ASSERT_FALSE(gone(f)) << "Cancel keeps the form";
            EXPECT_EQ(kept(), typed);

            messages.clear();
            messages.answer(vbNo);
            f->close();  // the close box
            EXPECT_TRUE(messages.saw(kSaveChangesQuestion, QStringLiteral("詢問")));
            EXPECT_EQ(messages.shown().size(), 1u);
            EXPECT_TRUE(gone(f)) << "No drops the changes and closes";
        }
    }
    EXPECT_GE(withLines, 5) << "document forms whose lines were typed";
}
