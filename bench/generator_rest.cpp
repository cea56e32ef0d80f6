// Indirect expenses and income, the customers' invoice register, products
// and dies with what the documents left in them, and the one-row settings
// and print work tables.

#include "bench/generator_shop.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bench::gen {

namespace {

// Starts at 301 to stay clear of the stream numbers 1 to 10 in generator.cpp. Insert new entries
// at the end: one in the middle renumbers those after it and changes their data.
enum Stream : uint64_t { kExpenses = 301, kIncome, kCustomerInvoices, kProductsOut, kDiesOut, kSmall, kMonthly };

// `count` documents of one to four lines of the subjects on days at random;
// with `monthly`, one more of that subject on the last day of every month
// (its amounts from `m`, so the others stay as they are).
void writeIndirect(Shop &s, const char *headTable, const char *lineTable, int count, const std::vector<std::string> &subjects,
                   Rng r, const std::string &monthly = {}, Rng m = Rng(0))
{
    // Two of the six entries are blank, so about a third of the lines carry no note.
    static const std::vector<std::string> notes = {"", "", "月份帳單", "現金支付", "發票另附", "分期"};
    Inserter head(s.db, headTable, {"單號", "日期", "合計", "稅額", "總計"});
    Inserter line(s.db, lineTable, {"科目", "金額", "經辦代號", "經辦", "說明", "序", "單號"});
    Numbers numbers(s.cal, true, 3);
    std::vector<std::pair<int, bool>> days;  // day, monthly
    for (int day : s.sortedDays(r, count, 0, s.lastDay()))
        days.emplace_back(day, false);
    // The last day of a month is found as the day before the next month's first, so firstDay() is
    // also asked for the month just after the calendar's end.
    if (!monthly.empty())
        for (int month = 0; month < s.cal.months(); ++month)
            days.emplace_back(s.cal.firstDay(month + 1) - 1, true);
    // The sort must be stable: the monthly entries were appended last, so on a shared day they
    // follow the random ones and take the higher serial number.
    std::stable_sort(days.begin(), days.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Tx tx(s.db);
    for (const auto &[day, isMonthly] : days) {
        const std::string number = numbers.issue(day);
        Rng &from = isMonthly ? m : r;
        // The line count is drawn from r only for the random documents. A draw for a monthly one
        // would shift every random document after it.
        const int lines = isMonthly ? 1 : r.range(1, 4);
        double total = 0;
        for (int k = 1; k <= lines; ++k) {
            const Employee &e = s.employee(from);
            const double amount = from.range(1, 200) * 50;
            total += amount;
            line.t(isMonthly ? monthly : from.pick(subjects)).d(amount).t(e.code).t(e.name).t(from.pick(notes)).i(k).t(number).row();
        }
        // Amounts are multiples of 50, so the 5 percent can end in a half, which rounds away from
        // zero: a total of 1250 gives a tax of 63 and a grand total of 1313. The head row follows
        // its lines because the total is known only then.
        const double tax = std::round(total * 0.05);
        head.t(number).t(s.cal.roc[day]).d(total).d(tax).d(total + tax).row();
    }
    tx.commit();
}

QByteArray stampPicture()
{
    // A round red company stamp; drawn without text so no font is needed.
    QImage image(160, 160, QImage::Format_ARGB32);
    // Fixed resolution: without it the PNG takes the screen's, when there is one.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // A new QImage starts with uninitialized pixels; without the fill, the area around the stamp
    // would hold whatever was in memory and differ between runs.
    image.fill(Qt::white);
    QPainter p(&image);
    // With antialiasing off, edge pixels are not blended, so the picture holds just the pen colour
    // and white.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(200, 20, 20), 8));
    p.drawEllipse(12, 12, 136, 136);
    p.drawRect(50, 50, 60, 60);
    // Painting has to be finished before the image is saved below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Needs the subject lists from writeBanksAndSubjects and the customers. The monthly subject is
// spelled as in s.incomeSubjects, and it can also turn up among the random income lines.
void writeAccounts(Shop &s)
{
    writeIndirect(s, "間接費用資料", "間接費用明細", s.volume(3600, 5), s.expenseSubjects, s.rng(kExpenses));
    // The shop sells its paper trimmings (下腳) at the end of every month.
    writeIndirect(s, "間接收入資料", "間接收入明細", s.volume(1200, 3), s.incomeSubjects, s.rng(kIncome), "下腳收入",
                  s.rng(kMonthly));

    // Invoices issued by hand outside the invoice printing.
    Rng r = s.rng(kCustomerInvoices);
    Inserter ins(s.db, "客戶發票登錄", {"發票號碼", "發票日期", "客戶代號", "客戶簡稱", "金額", "發票稅額", "發票總額", "說明"});
    Tx tx(s.db);
    int serial = 0;
    // Days come sorted, so the invoice numbers rise with the dates, starting at ZZ50000001.
    for (int day : s.sortedDays(r, s.volume(3000, 3), 0, s.lastDay())) {
        const Customer &c = s.customers[r.skewed(static_cast<uint32_t>(s.customers.size()))];
        const double amount = r.range(10, 2000) * 100;
        // The tax follows the customer's own rate: an amount of 1000 gives 50 at 5 percent and 0
        // for a customer at rate 0.
        const double tax = std::round(amount * c.taxRate / 100);
        ins.t("ZZ" + pad(50000000 + ++serial, 8)).t(s.cal.roc[day]).t(c.code).t(c.brief).d(amount).d(tax).d(amount + tax);
        ins.t(r.chance(0.5) ? "手開發票" : "補開發票").row();
    }
    tx.commit();
}

// Runs after the documents, since p.stock is written as it stands now. Products and dies draw from
// separate streams, so changing the draws for one leaves the other's rows as they are.
void writeProductsAndDies(Shop &s)
{
    Rng r = s.rng(kProductsOut);
    {
        Inserter ins(s.db, "產品資料",
                     {"產品代號", "產品名稱", "成本", "售價", "單位", "庫存", "成品規格", "產品說明1", "產品說明2", "客戶代號",
                      "客戶簡稱", "刀模型狀", "刀模編號", "尺寸1", "尺寸2", "模數", "模距", "跳距", "刀模數", "跳模數",
                      "色數", "幣別", "匯率"});
        Tx tx(s.db);
        for (const Product &p : s.products) {
            const Customer &c = s.customers[static_cast<size_t>(p.customer)];
            // Null for a product without a die; the die columns below then get empty text or 0.
            const Die *d = p.die >= 0 ? &s.dies[static_cast<size_t>(p.die)] : nullptr;
            ins.t(p.code).t(p.name).d(p.cost).d(p.price).t(p.unit).t(numberText(p.stock)).t(p.size);
            ins.t(r.pick(papers()) + " " + std::to_string(p.colours) + "色").t(r.chance(0.3) ? "成捲交貨" : "");
            ins.t(c.code).t(c.brief).t(p.shape).t(d ? d->number : "");
            ins.d(d ? std::stod(d->size1) : 0).d(d ? std::stod(d->size2) : 0).i(d ? d->across * d->around : 0);
            // The step is the die's second size plus a gap of 3, so 50 gives 53. In this table the
            // gap column comes before the step column, while the die table below has them the
            // other way round.
            ins.d(d ? 3 : 0).d(d ? std::stod(d->size2) + 3 : 0).i(d ? d->across : 0).i(d ? d->around : 0);
            ins.i(p.colours).t("").t("").row();
        }
        tx.commit();
    }
    Rng dr = s.rng(kDiesOut);
    static const std::vector<std::string> shapeNames = {"圓形", "方形", "圓角方形", "橢圓形", "異形", "長方形", "心形", "星形"};
    Inserter ins(s.db, "刀模資料",
                 {"刀模編號", "說明", "儲位", "最近異動日", "刀模型狀", "尺寸1", "尺寸2", "模數", "跳距", "模距",
                  "刀模數", "跳模數", "R角", "費用", "廠商代號"});
    Tx tx(s.db);
    for (const Die &d : s.dies) {
        // The shape's first letter selects the name: A gives the first, C the third. The remainder
        // keeps the index inside the list for any other character.
        const size_t shape = static_cast<size_t>(d.shape[0] - 'A') % shapeNames.size();
        ins.t(d.number).t(shapeNames[shape] + " " + d.size1 + "x" + d.size2 + "mm").t(dr.pick(phraseTexts(11)));
        ins.t(s.cal.roc[dr.range(0, s.lastDay())]).t(d.shape).t(d.size1).t(d.size2).t(std::to_string(d.across * d.around));
        ins.t(std::to_string(std::stoi(d.size2) + 3)).t("3").t(std::to_string(d.across)).t(std::to_string(d.around));
        ins.t(dr.chance(0.5) ? "2" : "").t(std::to_string(dr.range(15, 80) * 100));
        ins.t(s.dieVendors.empty() ? "" : s.vendors[static_cast<size_t>(dr.pick(s.dieVendors))].code).row();
    }
    tx.commit();
}

void writeSmallTables(Shop &s)
{
    Rng r = s.rng(kSmall);
    // One transaction covers all the small tables and is committed at the very end of the method.
    Tx tx(s.db);

    Inserter(s.db, "公司基本資料",
             {"公司名稱", "請款名稱", "公司地址", "電話", "傳真", "統一編號", "稅藉編號", "啟用日期", "系統設定",
              "備份時間", "重整時間", "刪除時間"})
        .t("美德標籤印刷有限公司").t("美德標籤印刷有限公司").t("新北市五股區五權路12巷3號").t("02-2299-1234")
        .t("02-2299-5678").t("24681357").t("123456789").t(s.cal.roc[0]).t("").t(s.cal.roc[s.lastDay()])
        .t(s.cal.roc[s.lastDay()]).t("").row();
    // Kept in a named variable so that the picture's bytes outlive the whole insert chain that is
    // handed a pointer to them.
    const QByteArray stamp = stampPicture();
    Inserter(s.db, "公司章", {"IMAGE"}).blob(stamp.constData(), static_cast<int>(stamp.size())).row();

    {
        Inserter older(s.db, "報價作業", {"報價單號", "報價日期"});
        // Quotations of the older program, from the years before the ten.
        const int n = s.volume(500, 3);
        for (int k = 0; k < n; ++k) {
            // Spreads the quotations evenly over the 48 months of ROC years 100 to 103. Both
            // divisions round down from the same k, so year and month agree: of 500, k = 250 gives
            // year 102, month 1. The serial runs on across months, and n is at least 3, so there
            // is no division by zero.
            const int year = 100 + k * 4 / n, month = 1 + (k * 48 / n) % 12;
            const std::string ym = pad(year, 3) + pad(month, 2);
            older.t(ym + pad(k + 1, 4)).t(ym + pad(r.range(1, 28), 2)).row();
        }
    }
    Inserter(s.db, "備註預設值", {"備註1", "備註2", "備註3", "備註4", "備註5", "備註6", "備註7", "備註8", "備註9", "備註10"})
        .t("報價有效期限三十天").t("交貨期：確認稿後七個工作天").t("付款方式：月結三十天").t("以上報價未含稅")
        .t("打樣費另計").t("刀模費另計").t("版費另計").t("運費另計").t("數量以實際交貨為準").t("").row();
    Inserter(s.db, "備註預設值1", {"備註"}).t("本報價單經貴公司簽認後即視為訂單").row();
    Inserter(s.db, "送貨備註預設", {"備註1", "備註2", "備註3", "備註4"})
        .t("貨品請當面點清").t("如有瑕疵請於七日內通知").t("請蓋公司章簽收").t("").row();
    Inserter(s.db, "邊界設定", {"半張紙"}).t("256").row();
    Inserter(s.db, "採購備註預設", {"備註1", "備註2", "備註3", "備註4", "備註5", "備註6", "備註7", "備註8"})
        .t("請於交貨日前送達").t("送貨時請附送貨單").t("品質不符者退回").t("發票請寄會計部").t("").t("").t("").t("").row();
    Inserter(s.db, "發票設定", {"上邊界", "左邊界", "作業系統", "不印時間"}).t("0").t("0").t("1").t("N").row();
    // Splits the period into a three-digit year and the month after it, so 11311 gives 113 and 11.
    // The period must have been set by an earlier writer: on a text shorter than three characters,
    // substr(3) throws.
    Inserter(s.db, "發票明細表", {"年", "月份"}).t(s.lastPeriod.substr(0, 3)).t(s.lastPeriod.substr(3)).row();

    {
        Inserter mail(s.db, "大宗郵件", {"客戶代號", "聯絡人"});
        for (size_t k = 0; k < std::min<size_t>(50, s.customers.size()); ++k)
            mail.t(s.customers[k].code).t(s.customers[k].contact).row();
        Inserter mail1(s.db, "大宗郵件1", {"廠商代號", "聯絡人"});
        for (size_t k = 0; k < std::min<size_t>(30, s.vendors.size()); ++k)
            mail1.t(s.vendors[k].code).t(s.vendors[k].contact).row();
    }

    // Print work tables hold what one print run left: a few documents,
    // padded with blank rows as the printouts pad them.
    {
        Inserter q(s.db, "報價明細報表",
                   {"報價單號", "序", "項目", "材質", "顏色", "規格", "數量", "單位", "單價", "小計", "備註"});
        // Up to three quotations with 15 rows each, of which the first four are filled. Both
        // branches must supply the same nine columns, or the row would be incomplete.
        for (size_t k = 0; k < std::min<size_t>(3, s.quotes.size()); ++k) {
            for (int j = 1; j <= 15; ++j) {
                q.t(s.quotes[k].number).i(j);
                if (j <= 4)
                    q.t(r.pick(phraseTexts(12))).t(r.pick(phraseTexts(13))).t(r.pick(phraseTexts(14))).t(r.pick(phraseTexts(15)))
                        .t("5,000").t("張").t("0.850").t("4,250").t("");
                else
                    q.null().null().null().null().null().null().null().null().null();
                q.row();
            }
        }
    }
    {
        Inserter t(s.db, "訂單加工報表", {"工單單號", "序", "種類", "廠商代號", "廠商簡稱", "內容", "費用", "付款年月"});
        Inserter a(s.db, "訂單採購報表",
                   {"廠商代號", "廠商簡稱", "產品代號", "成品尺寸", "產品名稱", "數量", "單位", "單價", "小計", "備註",
                    "付款年月", "交貨日期", "工單單號", "序"});
        Inserter b(s.db, "訂單採購報表2",
                   {"廠商代號", "廠商簡稱", "產品代號", "成品尺寸", "產品名稱", "數量", "單位", "單價", "小計", "備註",
                    "付款年月", "交貨日期", "工單單號", "序"});
        for (size_t k = 0; k < std::min<size_t>(3, s.orders.size()); ++k) {
            const WorkOrder &w = s.orders[k];
            const Product &p = s.products[static_cast<size_t>(w.product)];
            // The first process vendor stands for all the sheets; with none in the pool, the first
            // vendor of the shop takes its place.
            const Vendor &v = s.vendors[static_cast<size_t>(s.processVendors.empty() ? 0 : s.processVendors.front())];
            for (int j = 1; j <= 16; ++j) {
                t.t(w.number).i(j);
                if (j == 1)
                    t.t(r.pick(phraseTexts(8))).t(v.code).t(v.brief).t(r.pick(phraseTexts(9))).d(1500).t(s.cal.monthText[0]);
                else
                    t.null().null().null().null().null().null();
                t.row();
            }
            // The same layout goes to two tables, with 15 rows per order in the first and 6 in the
            // second. Unlike the other work tables, the blank rows here still carry the vendor as
            // well as the order number.
            for (Inserter *sheet : {&a, &b}) {
                for (int j = 1; j <= (sheet == &a ? 15 : 6); ++j) {
                    sheet->t(v.code).t(v.brief);
                    if (j == 1)
                        sheet->t(p.code).t(p.size).t(p.name).d(w.qty).t(p.unit).d(p.cost).d(std::round(w.qty * p.cost)).t("")
                            .t(s.cal.monthText[0]).t(s.cal.roc[s.clampDay(w.day + 10)]);
                    else
                        sheet->null().null().null().null().null().null().null().null().null().null();
                    sheet->t(w.number).i(j).row();
                }
            }
        }
    }
    {
        Inserter d(s.db, "送貨資料報表",
                   {"送貨單號", "序", "工單單號", "印件代號", "印件名稱", "數量", "單位", "備品", "單價", "小計", "送清", "備註"});
        for (const std::string &number : s.someDeliveries) {
            for (int j = 1; j <= 10; ++j) {
                d.t(number).i(j);
                const Product &p = s.products[static_cast<size_t>(j) % s.products.size()];
                if (j <= 2)
                    d.t("").t(p.code).t(p.name).t("1,000").t(p.unit).t("").t(numberText(p.price)).t(numberText(std::round(1000 * p.price))).t("Y").t("");
                else
                    d.null().null().null().null().null().null().null().null().null().null();
                d.row();
            }
        }
    }
    {
        Inserter in(s.db, "物料入庫明細報表", {"入庫單號", "序", "物料代號", "物料名稱", "規格", "數量", "單位"});
        Inserter out(s.db, "物料出庫明細報表", {"出庫單號", "序", "物料代號", "物料名稱", "規格", "數量", "單位"});
        // One material serves all the stock and purchase sheets. front() needs a non-empty list,
        // which planMaterials ensures with its least count of ten.
        const Material &m = s.materials.front();
        for (const std::string &number : s.someReceipts)
            for (int j = 1; j <= 7; ++j) {
                in.t(number).i(j);
                if (j == 1)
                    in.t(m.code).t(m.name).t(m.grade).t("10").t(m.unit);
                else
                    in.null().null().null().null().null();
                in.row();
            }
        for (const std::string &number : s.someIssues)
            for (int j = 1; j <= 7; ++j) {
                out.t(number).i(j);
                if (j == 1)
                    out.t(m.code).t(m.name).t(m.grade).t("2").t(m.unit);
                else
                    out.null().null().null().null().null();
                out.row();
            }
        Inserter po(s.db, "採購資料報表", {"採購單號", "序", "物料代號", "物料名稱", "規格", "單位", "備註", "數量", "單價", "小計"});
        for (const std::string &number : s.somePurchases)
            for (int j = 1; j <= 15; ++j) {
                // Filler lines print as empty text and 0.
                po.t(number).i(j);
                if (j == 1)
                    po.t(m.code).t(m.name).t(m.grade).t(m.unit).t("").d(10).d(m.cost).d(std::round(10 * m.cost));
                else
                    po.t("").t("").t("").t("").t("").d(0).d(0).d(0);
                po.row();
            }
    }
    {
        Inserter lines(s.db, "發票明細報表", {"發票號碼", "序", "品名代號", "發票品名", "數量", "單價", "金額"});
        for (const std::string &number : s.someInvoices)
            for (int j = 1; j <= 4; ++j) {
                lines.t(number).i(j);
                if (j == 1)
                    lines.t(s.products.front().code).t(s.products.front().name).t("1,000").t("0.850").t("850");
                else
                    lines.null().null().null().null().null();
                lines.row();
            }
        // The period list of the last period: every number of its runs.
        Inserter list(s.db, "發票列印作業報表",
                      {"發票號碼", "建檔日期", "建檔時間", "發票月份", "客戶代號", "統一編號", "作廢", "課稅別", "合計", "稅額", "總計"});
        for (const std::string &start : s.lastPeriodStarts) {
            // Splits a run's first number into two letters and the digits, then lists 250 numbers
            // in a row: AB00000100 leads to AB00000349. Padding to eight digits restores the
            // leading zeros that the conversion to a number drops.
            const std::string letters = start.substr(0, 2);
            const int64_t first = std::stoll(start.substr(2));
            for (int64_t k = 0; k < 250; ++k)
                list.t(letters + pad(first + k, 8)).null().null().t(s.lastPeriod).null().null().null().null().null().null().null().row();
        }
    }
    tx.commit();
}

} // namespace bench::gen
