// The number after a number, and the next number of a period, which never
// leaves the period's runs of 250 and never goes back: after the highest
// number in a run, past every number used in its run, else the lowest run
// with numbers left; a number stored outside every run blocks nothing.

#include <gtest/gtest.h>

#include <functional>

#include "invoices/invoice_numbers.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// The helpers store under this period unless told otherwise, and it is the one period a number is
// asked for.
const QString kPeriod = S("1130506");

// A run is stored as its period and first number only. Its length is not in the row; it comes from
// kRunLength.
void run(const char *start, const QString &period = kPeriod)
{
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {period, S(start)});
}

// Date and time decide which invoice is newest, while the number decides how far a run is used.
// The cases vary them separately to keep the two apart.
void invoice(const QString &number, const char *date = "113-05-10", const char *time = "09:00",
             const char *voided = "N", const QString &period = kPeriod)
{
    insertRow(S("發票列印作業"), {S("發票號碼"), S("建檔日期"), S("建檔時間"), S("發票月份"), S("作廢")},
              {number, S(date), S(time), period, S(voided)});
}

// Every number of a run from its first, on one date.
void useRun(const char *start, int count = invoices::kRunLength)
{
    QString n = S(start);
    // Stepping by the successor carries a run past eight digits: from AB99999900, the first 100
    // numbers end at AB99999999 and the other 150 end at AB100000149.
    for (int i = 0; i < count; ++i, n = invoices::SuccessorNumber(n))
        invoice(n, "113-05-01");
}

TEST(InvoiceNumbers, TheSuccessorKeepsTheLettersAndCountsTheRest)
{
    // The first two characters are kept as they are, case included. The rest is padded to eight
    // digits, counts as zero when it is missing or not a number, and grows to nine digits instead
    // of wrapping.
    const struct {
        const char *number, *next;
    } cases[] = {{"AB12345678", "AB12345679"}, {"AB00000999", "AB00001000"}, {"AB", "AB00000001"},
                 {"ABXY0001", "AB00000001"},   {"ab00000009", "ab00000010"}, {"AB99999999", "AB100000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(invoices::SuccessorNumber(S(c.number)), S(c.next)) << c.number;
}

TEST(InvoiceNumbers, TheProposalFollowsTheHighestNumberWithinThePeriodsRuns)
{
    TempDataFolder data;
    // Each case fills the tables through its own function, run only after they are emptied. The
    // expected date is that of the period's newest invoice, even when that invoice is void or
    // outside every run.
    const struct {
        const char *what;
        std::function<void()> rows;
        const char *number, *newestDate;
    } cases[] = {
        {"no run, no invoice", [] {}, "", ""},
        {"one run, no invoice: its first number", [] { run("AB10000000"); }, "AB10000000", ""},
        {"the lowest run first", [] { run("CD20000000"); run("AB10000000"); }, "AB10000000", ""},
        {"after the highest",
         [] {
             run("AB10000000");
             invoice(S("AB10000005"));
         },
         "AB10000006", "113-05-10"},
        {"the highest, not the newest; the date the newest's",
         [] {
             run("AB10000000");
             invoice(S("AB10000005"), "113-05-10");
             invoice(S("AB10000002"), "113-05-12");
         },
         "AB10000006", "113-05-12"},
        {"the same date and time: the higher number",
         [] {
             run("AB10000000");
             invoice(S("AB10000002"), "113-05-12", "10:00");
             invoice(S("AB10000004"), "113-05-12", "10:00");
         },
         "AB10000005", "113-05-12"},
        {"a void highest counts",
         [] {
             run("AB10000000");
             invoice(S("AB10000003"), "113-05-10");
             invoice(S("AB10000007"), "113-05-11", "09:00", "Y");
         },
         "AB10000008", "113-05-11"},
        {"a successor in use: the run goes on",
         [] {
             // The newest invoice is 3, but its successor 4 is already used, so the answer is 5.
             run("AB10000000");
             invoice(S("AB10000004"), "113-05-09");
             invoice(S("AB10000003"), "113-05-10");
         },
         "AB10000005", "113-05-10"},
        {"the 250th number, then the next run",
         [] {
             // The run covers AB10000000 to AB10000249. With its last number used, numbering moves
             // to the first number of the next run.
             run("AB10000000");
             run("CD20000000");
             useRun("AB10000000");
         },
         "CD20000000", "113-05-01"},
        {"a run that follows on",
         [] {
             run("AB10000000");
             run("AB10000250");
             invoice(S("AB10000249"));
         },
         "AB10000250", "113-05-10"},
        {"a stray number above the run, the newest, blocks nothing",
         [] {
             // AB10009999 lies beyond the run's last number, AB10000249, so it does not raise the
             // highest number. It still supplies the date.
             run("AB10000000");
             invoice(S("AB10000000"), "113-05-10");
             invoice(S("AB10009999"), "113-05-11");
         },
         "AB10000001", "113-05-11"},
        {"a stray number of other letters blocks nothing either",
         [] {
             run("AB10000000");
             run("EF50000000");
             useRun("AB10000000", 3);
             invoice(S("ZZ00000001"), "113-06-30");
         },
         "AB10000003", "113-06-30"},
        {"a stray number below the run",
         [] {
             run("AB10000000");
             invoice(S("AB10000000"), "113-05-10");
             invoice(S("AB09999999"), "113-05-11");
         },
         "AB10000001", "113-05-11"},
        {"a stray number just below the next run does not move the numbering there",
         [] {
             // The stray's plain successor would be AB10000000, exactly the second run's first
             // number. Only numbers inside a run count, so the first run goes on from 5 to 6.
             run("AB00000000");
             run("AB10000000");
             invoice(S("AB00000005"), "113-05-10");
             invoice(S("AB09999999"), "113-05-11");
         },
         "AB00000006", "113-05-11"},
        {"only stray numbers: the run's first",
         [] {
             run("AB10000000");
             invoice(S("AB10009999"), "113-05-11", "09:00", "Y");
         },
         "AB10000000", "113-05-11"},
        {"the newest's run used up: on above the greatest in the lowest run with numbers left",
         [] {
             // The first run is full, so the second continues after its 5. It does not restart at
             // its first number, and the untouched third run has to wait.
             run("AB10000000");
             run("CD20000000");
             run("EF30000000");
             useRun("AB10000000");
             invoice(S("CD20000005"), "113-05-01", "08:00");
             // Redating one invoice makes the newest one belong to the full run, so the date comes
             // from there while the number comes from another run.
             db::execute(S("update 發票列印作業 set 建檔日期 = '113-05-20' where 發票號碼 = 'AB10000100'"));
         },
         "CD20000006", "113-05-20"},
        {"a number skipped in a used-up run is never handed out",
         [] {
             run("AB10000000");
             run("CD20000000");
             useRun("AB10000000");
             // The gap at 100 stays a gap: the run's last number is still used, so the run counts
             // as finished.
             db::execute(S("delete from 發票列印作業 where 發票號碼 = 'AB10000100'"));
         },
         "CD20000000", "113-05-01"},
        {"never below the greatest number used in the run",
         [] {
             run("AB10000000");
             invoice(S("AB10000040"), "113-05-09");
             invoice(S("AB10000002"), "113-05-10");
         },
         "AB10000041", "113-05-10"},
        {"a run crossing AB99999999 reads its numbers by value",
         [] {
             // As text AB100000004 sorts before AB99999950, because 1 comes before 9. By value it
             // is the higher one, so 5 follows.
             run("AB99999900");
             invoice(S("AB100000004"), "113-05-09");
             invoice(S("AB99999950"), "113-05-10");
         },
         "AB100000005", "113-05-10"},
        {"a run crossing AB99999999 used up",
         [] {
             // A text comparison would take AB99999999 as the highest and offer AB100000000, which
             // is already used. By value the highest is AB100000149, the run's last.
             run("AB99999900");
             run("CD20000000");
             useRun("AB99999900");
         },
         "CD20000000", "113-05-01"},
        {"a track stored in lower case: the numbers upper-case",
         [] {
             // Letter case must not keep the invoice from being found in its run. The proposal is
             // upper-case although the successor function alone keeps lower case.
             run("ab10000000");
             invoice(S("ab10000004"));
         },
         "AB10000005", "113-05-10"},
        {"the highest's run used up: the lowest run with numbers left",
         [] {
             // AB10000249 ends its run, so numbering drops back to the lower run. Number 0 is used
             // there, which leaves 1.
             run("AB10000000");
             run("AB00000000");
             invoice(S("AB10000249"), "113-05-10", "10:00");
             invoice(S("AB00000000"), "113-05-10", "10:00");
         },
         "AB00000001", "113-05-10"},
        {"every run used",
         [] {
             // With nothing left the number is empty, but the newest date is still returned.
             run("AB10000000");
             useRun("AB10000000");
         },
         "", "113-05-01"},
        {"another period's runs and invoices do not count",
         [] {
             run("AB10000000");
             run("XY30000000", S("1130304"));
             invoice(S("XY30000009"), "113-04-30", "09:00", "N", S("1130304"));
         },
         "AB10000000", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one database, so both tables are emptied first. Rows left by an earlier
        // case would change the highest number or the newest date.
        db::execute(S("delete from 發票月份資料"));
        db::execute(S("delete from 發票列印作業"));
        c.rows();
        const invoices::Proposal p = invoices::ProposeNumber(kPeriod);
        EXPECT_EQ(p.number, S(c.number));
        EXPECT_EQ(p.newestDate, S(c.newestDate));
    }
}

}  // namespace
