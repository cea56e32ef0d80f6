/*
 * Builds a label printer's shop in one SQLite file and returns the row count of each table.
 * generateShop creates the schema, opens a raw connection and passes one Shop through
 * writeMasters, then through the document, account and product writers. The Shop carries the
 * connection, scale, seed and growing vectors whose entries refer to each other by index, so steps
 * that fill a vector run before steps that draw from it. Each part here draws from its own random
 * stream. Users are added once the raw connection is closed, and the file is synced before the
 * final count.
 */
#include "bench/generator.h"

#include "bench/generator_shop.h"

#include "admin/user_store.h"
#include "core/login_form.h"
#include "platform/db/db.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace bench::gen {

// One counter per day or per month of the calendar, all starting at 0. The number of counters is
// fixed here, so issue() takes only days that lie inside this calendar.
Numbers::Numbers(const Calendar &cal, bool daily, int width)
    : m_cal(cal), m_daily(daily), m_width(width), m_next(static_cast<size_t>(daily ? cal.days() : cal.months()), 0)
{
}

// The counter is raised before use, so the first document of a day or month gets serial 1: with
// daily counters of width 3, the second one on a day ends in 002. Callers that pass days in
// ascending order also get their numbers in ascending order.
std::string Numbers::issue(int day)
{
    if (m_daily)
        return m_cal.roc[day] + pad(++m_next[day], m_width);
    const int m = m_cal.monthOf(day);
    return m_cal.monthText[m] + pad(++m_next[m], m_width);
}

// Row count at the current scale, but not below `least`, which keeps small shops usable: at scale
// 0.01 a full 5000 becomes 50, while a full 200 becomes 2 and is raised to a least of 6.
int Shop::volume(double full, int least) const
{
    return std::max(least, static_cast<int>(std::llround(full * scale)));
}

// The same day may come up more than once; Numbers::issue tells such documents apart by its
// counter. All days are drawn before the caller draws anything else from the same stream.
std::vector<int> Shop::sortedDays(Rng &r, int count, int first, int last) const
{
    std::vector<int> days(static_cast<size_t>(count));
    for (int &d : days)
        d = r.range(first, last);
    std::sort(days.begin(), days.end());
    return days;
}

// Month 0 is January 2015, year 104 of the ROC calendar: m = 0 gives 10401 and m = 13 gives 10502.
// It is plain arithmetic, so it also works for months past the end of the calendar, which
// writeMemos needs.
std::string Shop::monthText(int m) const
{
    return pad(104 + m / 12, 3) + pad(m % 12 + 1, 2);
}

// The generator is taken by value, so the caller's own stream does not advance. If no draw
// succeeds, the last entry is set, so a count above zero yields at least one true entry even at a
// tiny scale.
std::vector<bool> roundSumsPaid(Rng r, size_t count, double share)
{
    std::vector<bool> round(count);
    bool any = false;
    for (size_t k = 0; k < count; ++k) {
        round[k] = r.chance(share);
        any = any || round[k];
    }
    if (!any && count > 0)
        round.back() = true;
    return round;
}

// The next full thousand strictly above the amount: 2500 gives 3000, and an exact 3000 gives 4000,
// so the result exceeds what was applied.
double roundSumOver(double applied)
{
    return (std::floor(applied / 1000) + 1) * 1000;
}

namespace {

// Streams of the random source, one per part of the shop.
enum Stream : uint64_t { kEmployees = 1, kCustomers, kVendors, kPhrases, kMemos, kDies, kProducts, kMaterials, kBanks, kNotices };

// The memo list shows the months around the computer's today, not the
// shop's newest day: the board holds the notices posted for the years
// after the ten, through this one.
constexpr int kNoticesThrough = 2039;

void planEmployees(Shop &s)
{
    Rng r = s.rng(kEmployees);
    const int n = s.volume(200, 6);
    Inserter ins(s.db, "員工資料",
                 {"員工代號", "員工姓名", "到職日期", "身份證號", "聯絡電話", "離職日期", "轉帳帳號", "行動電話",
                  "出生日期", "通訊地址", "戶籍地址", "百分比"});
    Tx tx(s.db);
    for (int k = 1; k <= n; ++k) {
        Employee e{"E" + pad(k, 4), personName(r)};
        const int hired = r.range(0, s.lastDay());
        const int born = r.range(1960, 2000);
        const std::string home = address(r);
        ins.t(e.code).t(e.name).t(s.cal.roc[hired]).t(nationalId(r)).t(phone(r));
        // About 15 in 100 have left, 90 to 2000 days after they were hired. Someone hired late
        // would pass the end of the calendar, so the day is clamped before it indexes the date
        // texts.
        ins.t(r.chance(0.15) ? s.cal.roc[s.clampDay(hired + r.range(90, 2000))] : "");
        ins.t("0" + pad(r.range(10, 99), 2) + "-" + pad(r.range(0, 999999), 6) + "-" + pad(r.range(0, 999999), 6));
        // Birth dates use the ROC year, so 1960 becomes 049. Days stop at 28, which is a valid
        // date in any month.
        ins.t(mobile(r)).t(pad(born - 1911, 3) + pad(r.range(1, 12), 2) + pad(r.range(1, 28), 2));
        ins.t(r.chance(0.6) ? home : address(r)).t(home).d(r.chance(0.3) ? r.range(1, 5) : 0);
        ins.row();
        s.employees.push_back(std::move(e));
    }
    tx.commit();
}

// Needs the employees, because every customer is given a salesman from them. The row is written
// before the Customer is moved into the vector, since the move empties its strings.
void planCustomers(Shop &s)
{
    Rng r = s.rng(kCustomers);
    const int n = s.volume(5000, 10);
    static const std::vector<std::string> payments = {"月結30天", "月結60天", "貨到付現", "月結支票", "匯款", "月結45天"};
    static const std::vector<int> closingDays = {25, 25, 25, 20, 31, 15};
    Inserter ins(s.db, "客戶資料",
                 {"客戶代號", "客戶簡稱", "客戶全銜", "建檔日期", "收款方式", "負責人", "聯絡人", "發票稅率", "電話1",
                  "電話2", "結帳日", "行動電話", "傳真號碼", "統一編號", "通訊地址", "送貨地址1", "送貨地址2",
                  "送貨地址3", "EMAIL", "備註", "業務員代號", "業務員名稱"});
    Tx tx(s.db);
    for (int k = 1; k <= n; ++k) {
        Customer c;
        const CompanyName name = customerCompany(r);
        c.code = "C" + pad(k, 4);
        c.brief = name.brief;
        c.full = name.full;
        c.taxId = r.chance(0.85) ? taxId(r) : "";
        c.phone = phone(r);
        c.fax = r.chance(0.7) ? phone(r) : "";
        c.contact = personName(r);
        // Salesmen come from the first twelve employees at most, so a few people share all the
        // customers, and c.salesman is an index into s.employees.
        c.salesman = static_cast<int>(r.below(static_cast<uint32_t>(std::min<size_t>(s.employees.size(), 12))));
        c.closingDay = r.pick(closingDays);
        // Zero tax is possible only for a customer without a tax number, and then for about half
        // of them. This rate later decides the tax on the hand-issued invoices in writeAccounts.
        c.taxRate = c.taxId.empty() && r.chance(0.5) ? 0 : 5;
        const std::string office = address(r);
        c.shipAddress = r.chance(0.6) ? office : address(r);
        const Employee &sales = s.employees[static_cast<size_t>(c.salesman)];
        ins.t(c.code).t(c.brief).t(c.full).t(s.cal.roc[r.range(0, s.lastDay() / 2)]).t(r.pick(payments));
        ins.t(personName(r)).t(c.contact).d(c.taxRate).t(c.phone).t(r.chance(0.3) ? phone(r) : "");
        ins.t(c.closingDay == 31 ? "月底" : std::to_string(c.closingDay)).t(mobile(r)).t(c.fax).t(c.taxId);
        ins.t(office).t(c.shipAddress).t(r.chance(0.2) ? address(r) : "").t("");
        ins.t(email(r, "sales")).t(r.chance(0.1) ? "請款單寄會計部" : "").t(sales.code).t(sales.name);
        ins.row();
        s.customers.push_back(std::move(c));
    }
    tx.commit();
}

void planVendors(Shop &s)
{
    Rng r = s.rng(kVendors);
    // The least count equals the number of kinds, which lets the first vendors take one kind each
    // at any scale.
    const int n = s.volume(2000, static_cast<int>(vendorKinds().size()));
    const int kinds = static_cast<int>(vendorKinds().size());
    Inserter ins(s.db, "廠商資料",
                 {"廠商代號", "廠商簡稱", "廠商全銜", "建檔日期", "付款方式", "負責人", "聯絡人", "發票稅率", "電話1",
                  "電話2", "結帳日", "行動電話", "傳真號碼", "統一編號", "通訊地址", "送貨地址1", "送貨地址2",
                  "送貨地址3", "EMAIL", "備註"});
    Tx tx(s.db);
    for (int k = 1; k <= n; ++k) {
        Vendor v;
        // Every kind appears at least once, whatever the scale.
        v.kind = k <= kinds ? k - 1 : static_cast<int>(r.below(static_cast<uint32_t>(kinds)));
        const CompanyName name = vendorCompany(r, v.kind);
        v.code = "V" + pad(k, 4);
        v.brief = name.brief;
        v.full = name.full;
        v.phone = phone(r);
        v.fax = phone(r);
        v.contact = personName(r);
        const std::string office = address(r);
        ins.t(v.code).t(v.brief).t(v.full).t(s.cal.roc[r.range(0, s.lastDay() / 2)]).t(r.chance(0.7) ? "月結60天" : "月結30天");
        ins.t(personName(r)).t(v.contact).d(5).t(v.phone).t("").t("25").t(mobile(r)).t(v.fax).t(taxId(r));
        ins.t(office).t(office).t("").t("").t(email(r, "service")).t("");
        ins.row();
        const std::string &kind = vendorKinds()[static_cast<size_t>(v.kind)];
        // The vendor is pushed at the end of this pass, so k - 1 is the position it will have in
        // s.vendors. The lists below store that index.
        const int index = k - 1;
        // Sorts vendors into the pools that later steps draw from. Printers go into two pools,
        // print and process; freight and typesetting vendors go into none; kinds not named here
        // count as process vendors. The texts must match vendorKinds() exactly.
        if (kind == "紙業" || kind == "油墨" || kind == "膠帶" || kind == "化工" || kind == "包裝材料")
            s.materialVendors.push_back(index);
        else if (kind == "刀模")
            s.dieVendors.push_back(index);
        else if (kind == "印刷")
            s.printVendors.push_back(index), s.processVendors.push_back(index);
        else if (kind != "貨運" && kind != "電腦排版")
            s.processVendors.push_back(index);
        s.vendors.push_back(std::move(v));
    }
    tx.commit();
}

void writePhrases(Shop &s)
{
    Rng r = s.rng(kPhrases);
    const int total = s.volume(1000, 32);
    const auto &cats = phraseCategories();
    int base = 0;
    for (size_t c = 0; c < cats.size(); ++c)
        base += static_cast<int>(phraseTexts(static_cast<int>(c)).size());
    // Beyond the usual texts the shop keeps many sizes, shelf places and
    // colour sets; a small shop keeps a share of each category.
    std::vector<int> counts(cats.size());
    for (size_t c = 0; c < cats.size(); ++c) {
        const int have = static_cast<int>(phraseTexts(static_cast<int>(c)).size());
        // A shop smaller than the usual texts takes a proportional share with a floor of two: with
        // 400 usual texts and a total of 100, a category of 20 keeps 5 and one of 4 keeps 2. The
        // floor can lift the sum above the total.
        counts[c] = total >= base ? have : std::max(2, have * total / base);
    }
    if (total > base) {
        // The surplus goes to three categories; the last takes what integer division leaves, so
        // the shares add up to the surplus. For 101 these are 60, 25 and 16.
        const int extra = total - base;
        counts[15] += extra * 6 / 10;
        counts[11] += extra / 4;
        counts[14] += extra - extra * 6 / 10 - extra / 4;
    }
    Inserter ins(s.db, "片語資料", {"代號", "類別", "內容", "備註"});
    Tx tx(s.db);
    static const std::vector<std::string> shapes = {"圓形", "方形", "圓角方形", "橢圓形", "異形", "長方形", "心形", "星形"};
    for (size_t c = 0; c < cats.size(); ++c) {
        const auto &texts = phraseTexts(static_cast<int>(c));
        // substr counts bytes: a common Chinese character takes three in UTF-8, so a different
        // length could cut one in half.
        const std::string prefix = cats[c].substr(0, 3);
        for (int k = 0; k < counts[c]; ++k) {
            std::string text, note;
            if (k < static_cast<int>(texts.size())) {
                text = texts[static_cast<size_t>(k)];
            } else if (c == 15) {
                text = std::to_string(r.range(2, 40) * 5) + "x" + std::to_string(r.range(2, 30) * 5) + "mm";
            } else if (c == 11) {
                // The letter runs through A to Z before the middle number rises: k = 30 gives E-02
                // and then a random last digit.
                text = std::string(1, static_cast<char>('A' + k % 26)) + "-" + pad(k / 26 + 1, 2) + "-" + std::to_string(r.range(1, 5));
            } else {
                text = r.pick(inks()) + "+" + r.pick(inks());
            }
            // These names repeat in the same order as shapeNames in writeProductsAndDies, which
            // picks by shape letter; change both lists together.
            if (c == 3)
                note = shapes[static_cast<size_t>(k) % shapes.size()];
            ins.t(prefix + pad(k + 1, 3)).t(cats[c]).t(text).t(note).row();
        }
    }
    tx.commit();
}

void writeBanksAndSubjects(Shop &s)
{
    Rng r = s.rng(kBanks);
    static const std::vector<std::string> banks = {"臺灣銀行", "土地銀行", "合作金庫", "第一銀行", "華南銀行",
                                                   "彰化銀行", "國泰世華", "玉山銀行", "台北富邦", "中國信託"};
    Inserter bank(s.db, "銀行資料", {"銀行代號", "銀行名稱", "戶名", "帳號", "聯絡電話", "傳真號碼", "通訊地址"});
    Tx tx(s.db);
    for (size_t k = 0; k < banks.size(); ++k) {
        const std::string name = banks[k] + r.pick(std::vector<std::string>{"中山分行", "板橋分行", "忠孝分行", "營業部"});
        bank.t("B" + pad(static_cast<int>(k) + 1, 2)).t(name).t("美德標籤印刷有限公司");
        bank.t(pad(r.range(100, 999), 3) + "-" + pad(r.range(0, 999999), 6) + "-" + pad(r.range(0, 999), 3));
        bank.t(phone(r)).t(phone(r)).t(address(r)).row();
        s.banks.push_back(name);
    }
    s.expenseSubjects = {"文具用品", "旅費",     "運費",     "郵電費",   "修繕費",   "廣告費",   "水電瓦斯費",
                         "保險費",   "交際費",   "捐贈",     "稅捐",     "伙食費",   "職工福利", "加班費",
                         "租金支出", "雜項購置", "佣金支出", "訓練費",   "書報雜誌", "燃料費",   "利息支出"};
    s.incomeSubjects = {"利息收入", "租金收入", "佣金收入", "下腳收入", "兌換利益", "其他收入"};
    Inserter subject(s.db, "科目資料", {"代號", "科目"});
    // Codes count up from the start in list order, so the 21 expense subjects take 6111 to 6131
    // and the six income subjects 7111 to 7116. Inserting a subject in the middle shifts the codes
    // after it.
    int code = 6111;
    for (const std::string &name : s.expenseSubjects)
        subject.t(std::to_string(code++)).t(name).row();
    code = 7111;
    for (const std::string &name : s.incomeSubjects)
        subject.t(std::to_string(code++)).t(name).row();
    tx.commit();
}

// Needs the customers, since about half of the memos are addressed to one of them. The later
// notices use a second stream, so changing them leaves the memos within the calendar as they are.
void writeMemos(Shop &s)
{
    Rng r = s.rng(kMemos);
    const int n = s.volume(600, 3);
    static const std::vector<std::string> topics = {
        "年底盤點，請各部門於月底前完成物料清點", "颱風假停工一天，已出貨單請順延", "海德堡印刷機定期保養",
        "新刀模請放入B區刀模架", "客戶來電催貨，請優先排程", "油墨供應商調漲價格百分之五",
        "春節前最後出貨日請提早通知客戶", "消防檢查，請清理走道雜物"};
    Inserter ins(s.db, "備忘錄",
                 {"代號", "日期", "對象", "摘要1", "摘要2", "摘要3", "摘要4", "摘要5", "摘要6", "摘要7", "摘要8",
                  "摘要9", "摘要10", "摘要11"});
    Numbers numbers(s.cal, true, 2);
    Tx tx(s.db);
    for (int day : s.sortedDays(r, n, 0, s.lastDay())) {
        ins.t(numbers.issue(day)).t(s.cal.roc[day]).t(r.chance(0.5) ? s.customers[r.below(static_cast<uint32_t>(s.customers.size()))].brief : "全體員工");
        const int lines = r.range(1, 5);
        for (int k = 0; k < 11; ++k)
            ins.t(k < lines ? r.pick(topics) : "");
        ins.row();
    }
    // The notices after the ten years, as many a month as the ten years
    // hold and at least one, on days 1 to 28 of their month.
    Rng ahead = s.rng(kNotices);
    // With 600 memos over 120 months this is 5 a month; with 3 memos the quotient rounds to 0 and
    // is raised to 1.
    const int perMonth = std::max(1, static_cast<int>(std::llround(static_cast<double>(n) / s.cal.months())));
    for (int m = s.cal.months(); m < (kNoticesThrough - 2015 + 1) * 12; ++m) {
        std::vector<int> days(static_cast<size_t>(perMonth));
        for (int &d : days)
            d = ahead.range(1, 28);
        std::sort(days.begin(), days.end());
        int serial = 0;
        for (size_t k = 0; k < days.size(); ++k) {
            // Numbers has no counters past the calendar, so the serial is kept by hand. It relies
            // on the sorted days: 3, 3, 9 gives serials 1, 2, 1.
            serial = k > 0 && days[k] == days[k - 1] ? serial + 1 : 1;
            const std::string date = s.monthText(m) + pad(days[k], 2);
            ins.t(date + pad(serial, 2)).t(date).t("全體員工");
            const int lines = ahead.range(1, 3);
            for (int j = 0; j < 11; ++j)
                ins.t(j < lines ? ahead.pick(topics) : "");
            ins.row();
        }
    }
    tx.commit();
}

// Plans only and writes no rows: writeProductsAndDies does that after the document writers. Dies
// come first because products point at them by index, and the customers must exist already.
void planDiesAndProducts(Shop &s)
{
    const auto &shapes = phraseTexts(3);
    {
        Rng r = s.rng(kDies);
        const int n = s.volume(3000, 6);
        std::vector<int> serial(shapes.size(), 0);
        for (int k = 0; k < n; ++k) {
            Die d;
            const size_t shape = r.below(static_cast<uint32_t>(shapes.size()));
            d.shape = shapes[shape];
            d.number = d.shape + pad(++serial[shape], 4);
            d.size1 = std::to_string(r.range(3, 40) * 5);
            d.size2 = std::to_string(r.range(3, 30) * 5);
            d.across = r.range(1, 6);
            d.around = r.range(1, 4);
            s.dies.push_back(std::move(d));
        }
    }
    Rng r = s.rng(kProducts);
    // The full count and the least are both four times those of the customers, so there are enough
    // products to give every customer one.
    const int n = s.volume(20000, 40);
    std::vector<int> serial(s.customers.size(), 0);
    for (int k = 0; k < n; ++k) {
        Product p;
        // The first products go one to a customer, so every customer buys.
        p.customer = k < static_cast<int>(s.customers.size())
                         ? k
                         : static_cast<int>(r.skewed(static_cast<uint32_t>(s.customers.size())));
        Customer &c = s.customers[static_cast<size_t>(p.customer)];
        p.code = c.code + "-" + pad(++serial[static_cast<size_t>(p.customer)], 4);
        p.name = r.pick(productFamilies()) + r.pick(labelItems());
        if (r.chance(0.4))
            p.name += " " + std::to_string(r.range(1, 20) * 50) + (r.chance(0.5) ? "ml" : "g");
        p.unit = r.pick(units());
        // About 85 in 100 products are cut with a die and take its size and shape. The rest get a
        // size of their own and leave p.die at its default, which writeProductsAndDies recognises
        // by testing for an index of 0 or more.
        if (r.chance(0.85)) {
            p.die = static_cast<int>(r.below(static_cast<uint32_t>(s.dies.size())));
            const Die &d = s.dies[static_cast<size_t>(p.die)];
            p.size = d.size1 + "x" + d.size2 + "mm";
            p.shape = d.shape;
        } else {
            p.size = std::to_string(r.range(3, 40) * 5) + "x" + std::to_string(r.range(3, 30) * 5) + "mm";
        }
        p.colours = r.range(1, 6);
        p.price = roundTo(0.2 + r.unit() * 4.8, 3);
        // Cost is derived from the price, between 45 and 75 percent of it, so a product priced at
        // 2.000 costs about 0.900 to 1.500.
        p.cost = roundTo(p.price * (0.45 + r.unit() * 0.3), 3);
        c.products.push_back(k);
        s.products.push_back(std::move(p));
    }
}

// Fills s.materials without writing rows. It needs planVendors to have run, both for the vendor
// pool and because each material is also entered in its vendor's list.
void planMaterials(Shop &s)
{
    Rng r = s.rng(kMaterials);
    const int n = s.volume(5000, 10);
    struct Kind {
        const char *prefix, *vendorKind;
        std::vector<std::string> names, grades;
        const char *unit;
    };
    static const std::vector<Kind> kinds = {
        {"P", "紙業", {"銅版貼紙", "PP合成貼紙", "PET透明貼紙", "鋁箔貼紙", "熱感貼紙", "道林貼紙", "易碎貼紙", "珠光貼紙"},
         {"330mm×500M", "500mm×500M", "1000mm×1000M", "250mm×300M", "A4 100張", "787×1092mm"}, "卷"},
        {"I", "油墨", {"UV油墨", "水性油墨", "柔版油墨", "特別色油墨", "金銀油墨"},
         {"黑 1kg", "紅 1kg", "藍 1kg", "黃 1kg", "金 1kg", "白 2.5kg"}, "罐"},
        {"T", "膠帶", {"雙面膠帶", "封箱膠帶", "紙膠帶", "離型紙"}, {"12mm×50M", "24mm×50M", "48mm×90M", "1000mm"}, "卷"},
        {"C", "化工", {"洗車水", "潤版液", "上光油", "UV光油"}, {"4L", "18L", "20kg"}, "桶"},
        {"B", "包裝材料", {"紙管", "紙箱", "收縮膜", "棧板"}, {"3吋", "1吋", "40×30×25cm", "500mm"}, "個"},
    };
    // Two 規格 to a code on average, so a code is unique with
    // each of its 規格.
    std::vector<int> serial(kinds.size(), 0);
    int k = 0;
    while (k < n) {
        const size_t kind = r.below(static_cast<uint32_t>(kinds.size()));
        const Kind &kd = kinds[kind];
        const std::string code = kd.prefix + pad(++serial[kind], 4);
        const std::string name = r.pick(kd.names);
        std::vector<int> vendorsOfKind;
        for (int v : s.materialVendors)
            if (vendorKinds()[static_cast<size_t>(s.vendors[static_cast<size_t>(v)].kind)] == kd.vendorKind)
                vendorsOfKind.push_back(v);
        // If no vendor has the matching kind, any material vendor will do, so that the pick below
        // has something to choose from.
        if (vendorsOfKind.empty())
            vendorsOfKind = s.materialVendors;
        // The number of grades is capped at the length of the list. Stepping round the list from a
        // random start then gives different grades: of six, start 4 and count 3 yield entries 4, 5
        // and 0.
        const int gradeCount = std::min<int>(r.range(1, 3), static_cast<int>(kd.grades.size()));
        const int first = static_cast<int>(r.below(static_cast<uint32_t>(kd.grades.size())));
        // k counts materials, not codes, and the test on n stops in the middle of a code if need
        // be, so exactly n materials are made and the n days drawn below match them one to one.
        for (int j = 0; j < gradeCount && k < n; ++j, ++k) {
            Material m;
            m.code = code;
            m.name = name;
            m.grade = kd.grades[static_cast<size_t>((first + j) % static_cast<int>(kd.grades.size()))];
            m.unit = kd.unit;
            m.vendor = r.pick(vendorsOfKind);
            m.cost = roundTo(20 + r.unit() * 3000, 2);
            s.vendors[static_cast<size_t>(m.vendor)].materials.push_back(static_cast<int>(s.materials.size()));
            s.materials.push_back(std::move(m));
        }
    }
    // Numbered by the day each was entered.
    Numbers numbers(s.cal, true, 3);
    std::vector<int> days = s.sortedDays(r, n, 0, s.lastDay() / 3);
    for (size_t j = 0; j < s.materials.size(); ++j)
        s.materials[j].number = numbers.issue(days[j]);
}

// The user code works on the process-wide database file, so that setting is switched to the new
// shop and put back on both the normal and the failing path.
void createUsers(const QString &dbFile)
{
    // Hashes come from the same code as the login's, so the administrator
    // can log in; the clerks go through the user editor's store.
    const QString previous = db::databaseFile();
    db::setDatabaseFile(dbFile);
    try {
        CreateFirstAdministrator(QStringLiteral("admin"), QStringLiteral("admin"));
        const QStringList clerks{QStringLiteral("業務"), QStringLiteral("會計"), QStringLiteral("倉管")};
        for (int k = 0; k < clerks.size(); ++k) {
            UserSave save;
            save.name = clerks[k];
            save.password = QStringLiteral("1234");
            for (int g = 0; g < kPermissionGroupCount; ++g) {
                // Each clerk lacks every third group, shifted by one per clerk: the first lacks 0,
                // 3, 6, the second 2, 5, 8, the third 1, 4, 7, as far as groups exist. Each group
                // is thus denied to exactly one clerk.
                const bool on = (g + k) % 3 != 0;
                save.groupFlags[static_cast<size_t>(g)] = on;
                save.detailRights[static_cast<size_t>(g)] = on ? QStringLiteral("1111111") : QStringLiteral("0000000");
            }
            SaveUser(save);
        }
    } catch (...) {
        db::setDatabaseFile(previous);
        throw;
    }
    db::setDatabaseFile(previous);
}

// Table names are collected first and their statement is finalized, because the same variable then
// holds the count statement of each table. Empty tables are listed with 0; SQLite's internal ones
// are left out.
QMap<QString, qint64> countRows(sqlite3 *db)
{
    QMap<QString, qint64> counts;
    std::vector<std::string> tables;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite_%'", -1, &st,
                           nullptr)
        != SQLITE_OK)
        fail(db, "list tables");
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string &t : tables) {
        const std::string sql = "select count(*) from \"" + t + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            fail(db, sql);
        if (sqlite3_step(st) == SQLITE_ROW)
            counts.insert(QString::fromStdString(t), sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    return counts;
}

// Closes the raw connection however the generation ends.
struct Handle {
    sqlite3 *db = nullptr;
    // Closing a null handle does nothing in SQLite, so this also holds before the open and after
    // generateShop has closed and cleared the pointer.
    ~Handle() { sqlite3_close(db); }
};

} // namespace

// The order matters: customers take salesmen from the employees, memos and products refer to
// customers, and materials refer to vendors.
void writeMasters(Shop &s)
{
    planEmployees(s);
    planCustomers(s);
    planVendors(s);
    writePhrases(s);
    writeBanksAndSubjects(s);
    writeMemos(s);
    planDiesAndProducts(s);
    planMaterials(s);
}

} // namespace bench::gen

namespace bench {

QMap<QString, qint64> generateShop(const QString &dbFile, double scale, quint32 seed)
{
    // Written as a negation so that NaN is refused too; `scale <= 0` would let it through.
    if (!(scale > 0))
        throw std::invalid_argument("scale must be positive");
    db::ensureDatabase(dbFile);

    gen::Handle h;
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        gen::fail(h.db, "open " + dbFile.toStdString());
    sqlite3_busy_timeout(h.db, db::kBusyTimeoutMs);
    // A generated file can be made again: trade crash safety for speed.
    gen::exec(h.db, "PRAGMA synchronous = OFF");
    gen::exec(h.db, "PRAGMA journal_mode = MEMORY");
    // A negative cache_size is in KiB, so this allows 256 MiB of page cache for this connection.
    gen::exec(h.db, "PRAGMA cache_size = -262144");
    gen::exec(h.db, "PRAGMA temp_store = MEMORY");

    gen::Shop s;
    s.db = h.db;
    s.scale = scale;
    s.seed = seed;
    gen::writeMasters(s);
    gen::writeQuotations(s);
    gen::writeWorkOrdersAndDeliveries(s);
    gen::writePurchasingAndMaterials(s);
    gen::writeAccounts(s);
    // Runs after the document writers because it stores each product's stock as they left it. The
    // small tables follow last, as they copy numbers of documents already made.
    gen::writeProductsAndDies(s);
    gen::writeSmallTables(s);
    sqlite3_close(h.db);
    // Cleared so that Handle does not close the same connection twice if a later step throws. The
    // pointer is used again for the read-only count.
    h.db = nullptr;

    gen::createUsers(dbFile);
    // Written without syncs: its pages are on the disk before any save is
    // timed, or the first saves' syncs would wait for the whole shop.
    const int fd = ::open(QFile::encodeName(dbFile).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot sync the generated shop");
    ::close(fd);

    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &h.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        gen::fail(h.db, "open " + dbFile.toStdString());
    return gen::countRows(h.db);
}

} // namespace bench
