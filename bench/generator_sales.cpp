// Quotations, work orders with their side rows, delivery notes with the
// finished-goods issues they make, finished-goods receipts, the uniform
// invoices of the notes and the last year's receipt write-offs.

#include "bench/generator_shop.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bench::gen {

namespace {

// Each id picks a generator through s.rng, and each pass keeps its own copy, so a draw added to
// one generator leaves the sequences of the others alone. The values run on from 101 in
// declaration order, so an id inserted in the middle renumbers those after it and changes their
// data; append new ones at the end.
enum Stream : uint64_t {
    kQuotes = 101, kOrders, kOrderSides, kNotes, kInvoices, kReceipts, kWriteOffs, kIssues, kReceiptRemarks, kOnAccount
};

// Hands out a reference into the list of the category, so that list has to outlive the caller's
// use of it.
const std::string &phrase(Rng &r, int category) { return r.pick(phraseTexts(category)); }

std::string yn(Rng &r, double yes) { return r.chance(yes) ? "Y" : "N"; }

} // namespace

// Writes four lines and a head per quotation, and leaves the quotations in s.quotes with their
// indexes on each customer. The work orders look up quote numbers there, so this has to run before
// them, and the days have to come in ascending order for that search to work.
void writeQuotations(Shop &s)
{
    Rng r = s.rng(kQuotes);
    const int n = s.volume(40000, 20);
    static const std::vector<std::string> remarks = {"報價有效期限三十天", "含運費，不含稅", "打樣另計", "數量越多單價越優惠", ""};
    Inserter head(s.db, "報價資料",
                  {"報價單號", "報價日期", "成交", "客戶代號", "聯絡電話", "傳真電話", "聯絡人", "品名", "合計", "稅額",
                   "總計", "備註"});
    Inserter line(s.db, "報價明細",
                  {"項目", "材質", "顏色", "規格", "數量", "單位", "單價", "小計", "備註", "報價單號", "序"});
    Numbers numbers(s.cal, false, 4);
    Tx tx(s.db);
    for (int day : s.sortedDays(r, n, 0, s.lastDay())) {
        Quote q;
        q.customer = static_cast<int>(r.skewed(static_cast<uint32_t>(s.customers.size())));
        q.day = day;
        q.number = numbers.issue(day);
        q.won = r.chance(0.4);
        Customer &c = s.customers[static_cast<size_t>(q.customer)];
        double total = 0;
        for (int k = 1; k <= 4; ++k) {
            const double qty = r.range(1, 60) * 500;
            const double price = roundTo(0.15 + r.unit() * 3, 3);
            // Rounded line by line and summed afterwards, so the head's total equals the sum of
            // its lines exactly: 1500 pieces at 0.756 give 1134.
            const double amount = std::round(qty * price);
            total += amount;
            line.t(phrase(r, 12)).t(phrase(r, 13)).t(phrase(r, 14)).t(phrase(r, 15)).d(qty).t(phrase(r, 0));
            line.d(price).d(amount).t(k == 1 && r.chance(0.2) ? "急件" : "").t(q.number).i(k).row();
        }
        // taxRate is a percentage: a total of 10000 at a rate of 5 gives a tax of 500.
        const double tax = std::round(total * c.taxRate / 100);
        head.t(q.number).t(s.cal.roc[day]).t(q.won ? "Y" : "N").t(c.code).t(c.phone).t(c.fax).t(c.contact);
        head.t(r.pick(productFamilies()) + r.pick(labelItems())).d(total).d(tax).d(total + tax).t(r.pick(remarks)).row();
        // The index is taken before the quotation is appended, when size() is still the position
        // it will get. The move on the next line comes last because the head row above still reads
        // q.
        c.quotes.push_back(static_cast<int>(s.quotes.size()));
        s.quotes.push_back(std::move(q));
    }
    tx.commit();
}

namespace {

struct NoteLine {
    int order = -1;  // -1: from stock, no work order
    int product = 0;
    // Spares leave the stock with the goods, but count neither towards the order's delivered
    // quantity nor towards amount.
    double qty = 0, spare = 0, price = 0, amount = 0;
    bool done = false;
};

// A finished-goods receipt: a finished work order with its overrun, or a
// run made for stock that a later delivery draws on.
struct GoodsReceipt {
    int day = 0, order = -1, product = 0;
    double qty = 0;
};

// A note holds its lines as a range, firstLine and a count, in the one vector shared by the notes.
// Indexes stay valid when that vector grows, where pointers would not. Number, invoice and
// received stay empty or zero until writeNotes sets them.
struct Note {
    int customer = 0, day = 0, billingMonth = 0;
    size_t firstLine = 0, lines = 0;
    double total = 0, tax = 0, received = 0;
    std::string number, invoice;
};

// Orders first, planned whole, so a delivery line can only take a work
// order of its customer that was placed before the note.
void planOrders(Shop &s, std::vector<GoodsReceipt> &receipts)
{
    Rng r = s.rng(kOrders);
    // Overrun and finishing time come from a second generator, so changing them does not alter
    // which products and quantities are ordered.
    Rng overrun = s.rng(kReceipts);
    const int n = s.volume(200000, 100);
    Numbers numbers(s.cal, false, 4);
    s.orders.reserve(static_cast<size_t>(n));
    // Orders have to be appended in ascending day order: planNotes slides a window over s.orders
    // and does binary searches in each customer's list.
    for (int day : s.sortedDays(r, n, 0, s.lastDay())) {
        WorkOrder w;
        w.product = static_cast<int>(r.below(static_cast<uint32_t>(s.products.size())));
        w.day = day;
        w.number = numbers.issue(day);
        w.qty = r.range(1, 100) * 500;
        w.price = s.products[static_cast<size_t>(w.product)].price;
        // Takes the index before the push at the end of the loop body, and so does the receipt
        // below; both have to stay ahead of that push. The customer's list thereby ends up ordered
        // by day as well.
        s.customers[static_cast<size_t>(s.products[static_cast<size_t>(w.product)].customer)].orders.push_back(
            static_cast<int>(s.orders.size()));
        // Every order is received into stock when finished, with an overrun
        // that covers the spares its deliveries add; one finished after the
        // shop's last day is still in the works, its receipt to come.
        const double made = w.qty + std::max(50.0, std::ceil(w.qty * (0.03 + overrun.unit() * 0.12) / 50) * 50);
        const int finished = day + overrun.range(3, 15);
        if (finished <= s.lastDay()) {
            s.products[static_cast<size_t>(w.product)].stock += made;
            receipts.push_back({finished, static_cast<int>(s.orders.size()), w.product, made});
        }
        s.orders.push_back(std::move(w));
    }
}

// For each note this picks a customer through a seed order, fills lines from that customer's open
// orders, tops up from stock and works out the sums. It needs the complete s.orders in day order
// and changes it on the way: delivered and the delivery days grow on the orders, stock and free
// move on the products, and runs made for stock are added to receipts.
void planNotes(Shop &s, std::vector<Note> &notes, std::vector<NoteLine> &lines, std::vector<GoodsReceipt> &receipts)
{
    Rng r = s.rng(kNotes);
    const int n = s.volume(150000, 60);
    // At least one line per note, so the share planned for each note below is one or more.
    const int64_t totalLines = std::max<int64_t>(n, std::llround(500000 * s.scale));
    notes.reserve(static_cast<size_t>(n));
    lines.reserve(static_cast<size_t>(totalLines));
    size_t recentFrom = 0;  // first order within sixty days of the note
    size_t oldest = 0;      // no order before it is still open
    // Lines planned so far less lines made. A note takes no more than planned plus carry, so this
    // does not fall below zero, want stays at one or more, and every note gets at least one line.
    int64_t carry = 0;
    // The backlog tolerated before stock lines fill a note up: 200 lines out of 500000, and ten
    // for small volumes.
    const int64_t behind = std::max<int64_t>(10, totalLines / 2500);
    int index = 0;
    for (int day : s.sortedDays(r, n, 3, s.lastDay())) {
        Note note;
        note.day = day;
        // Lines a note could not fill from open orders pass to later notes,
        // so customers with many open orders get the long notes.
        const int planned = static_cast<int>((index + 1) * totalLines / n - index * totalLines / n);
        ++index;
        // Twelve lines is the most a note takes; what exceeds that stays in carry.
        const int want = static_cast<int>(std::min<int64_t>(12, planned + carry));
        // Moves forward only, which is right because the notes come in ascending day order too.
        // Together with recentTo it bounds the orders placed from sixty days before the note up to
        // its own day.
        while (recentFrom < s.orders.size() && s.orders[recentFrom].day < day - 60)
            ++recentFrom;
        size_t recentTo = recentFrom;
        while (recentTo < s.orders.size() && s.orders[recentTo].day <= day)
            ++recentTo;
        // Quantities are doubles, so a rest of half a piece or less counts as delivered. The test
        // for done further down is the exact complement of this one and has to change with it.
        auto open = [&](int o) { return s.orders[static_cast<size_t>(o)].qty - s.orders[static_cast<size_t>(o)].delivered > 0.5; };
        // The note goes to the customer of the oldest order still open once
        // it is a month old, else to one with a recent open order.
        while (oldest < s.orders.size() && !open(static_cast<int>(oldest)))
            ++oldest;
        int seedOrder = -1;
        if (oldest < s.orders.size() && s.orders[oldest].day <= day - 30)
            seedOrder = static_cast<int>(oldest);
        // Draws up to six orders from the window and takes the first open one. With none found the
        // seed stays at -1 and the fallbacks below decide.
        for (int tries = 0; seedOrder < 0 && tries < 6 && recentTo > recentFrom; ++tries) {
            const int o = static_cast<int>(recentFrom + r.below(static_cast<uint32_t>(recentTo - recentFrom)));
            if (open(o))
                seedOrder = o;
        }
        // The last order before the window only lends its customer. It is closed by now, since an
        // open one that old would have made the oldest open order the seed, so it gives no line.
        if (seedOrder < 0 && recentFrom > 0)
            seedOrder = static_cast<int>(recentFrom - 1);
        note.customer = seedOrder >= 0 ? s.products[static_cast<size_t>(s.orders[static_cast<size_t>(seedOrder)].product)].customer
                                       : static_cast<int>(r.below(static_cast<uint32_t>(s.customers.size())));
        const Customer &c = s.customers[static_cast<size_t>(note.customer)];

        // Open orders of the customer from the last half year, newest first.
        std::vector<int> picked;
        // The seed goes first, so the limit of want cannot push it out, and it is exempt from the
        // half-year limit below. Without it an old order could stay open for good.
        if (seedOrder >= 0 && open(seedOrder))
            picked.push_back(seedOrder);
        // Finds the customer's first order placed after the note's day; the loop below walks back
        // from there, so no order is delivered before it was placed.
        auto upper = std::upper_bound(c.orders.begin(), c.orders.end(), day,
                                      [&](int d, int o) { return d < s.orders[static_cast<size_t>(o)].day; });
        for (auto it = upper; it != c.orders.begin() && static_cast<int>(picked.size()) < want;) {
            --it;
            if (s.orders[static_cast<size_t>(*it)].day < day - 180)
                break;
            // The seed is already in the list; a second entry would put the same order on the note
            // twice.
            if (*it != seedOrder && open(*it))
                picked.push_back(*it);
        }
        note.firstLine = lines.size();
        for (int o : picked) {
            WorkOrder &w = s.orders[static_cast<size_t>(o)];
            NoteLine l;
            l.order = o;
            l.product = w.product;
            const double rest = w.qty - w.delivered;
            // Half of the time, or when 1000 or fewer are left, the whole rest goes out. Otherwise
            // it is 40 to 70 percent in full hundreds: a rest of 5000 with a factor of 0.52 gives
            // 2600 and leaves 2400 for a later note.
            l.qty = r.chance(0.5) || rest <= 1000 ? rest : std::max(100.0, std::round(rest * (0.4 + r.unit() * 0.3) / 100) * 100);
            // Two percent extra on one line in five, 52 pieces on 2600.
            l.spare = r.chance(0.2) ? std::round(l.qty * 0.02) : 0;
            l.price = w.price;
            w.delivered += l.qty;
            l.done = w.delivered >= w.qty - 0.5;
            // A negative firstDelivery marks an order without any delivery. writeOrders derives
            // the completion date from this day.
            if (w.firstDelivery < 0)
                w.firstDelivery = day;
            w.lastDelivery = day;
            lines.push_back(l);
        }
        // Goods from stock now and then, and whenever the notes fall behind
        // their planned lines; what stock lacks was made shortly before.
        const int fromOrders = static_cast<int>(lines.size() - note.firstLine);
        int fill = fromOrders;
        // With no order line, or too large a backlog, stock fills the note up to want. Otherwise a
        // note that is still short gets one stock line three times in ten, so with want 4 and two
        // order lines it may end with three.
        if (fromOrders == 0 || carry > behind)
            fill = want;
        else if (fromOrders < want && r.chance(0.3))
            fill = fromOrders + 1;
        while (static_cast<int>(lines.size() - note.firstLine) < fill) {
            NoteLine l;
            l.product = r.pick(c.products);
            Product &p = s.products[static_cast<size_t>(l.product)];
            l.qty = r.range(1, 40) * 100;
            l.price = p.price;
            l.done = true;
            // free is the part of the stock that no work order accounts for. A shortage is made up
            // in full thousands: with 300 free and 2500 wanted, 2200 are missing, 3000 are made
            // and 800 stay free after the delivery. The receipt is dated up to twenty days back,
            // so receipts are no longer in day order after this.
            if (p.free < l.qty) {
                const double made = std::ceil((l.qty - p.free) / 1000) * 1000;
                p.free += made;
                p.stock += made;
                receipts.push_back({s.clampDay(day - r.range(1, 20)), -1, l.product, made});
            }
            // Only free goes down here; the loop over the note's lines lowers stock for order and
            // stock lines alike, so doing it here as well would count it twice.
            p.free -= l.qty;
            lines.push_back(l);
        }
        note.lines = lines.size() - note.firstLine;
        carry += planned - static_cast<int64_t>(note.lines);
        for (size_t k = note.firstLine; k < lines.size(); ++k) {
            NoteLine &l = lines[k];
            l.amount = std::round(l.qty * l.price);
            note.total += l.amount;
            // Spares come off the stock although the customer does not pay for them. The issue
            // rows carry the same sum of quantity and spare, which keeps stock and issues in step.
            s.products[static_cast<size_t>(l.product)].stock -= l.qty + l.spare;
        }
        note.tax = std::round(note.total * c.taxRate / 100);
        const int dom = s.cal.dayOfMonth(day);
        // Deliveries after the customer's closing day are billed a month later: with closing day
        // 25, the 26th falls into the next month. For the last month of the calendar this is one
        // past its end, so get the text through s.monthText() and do not index s.cal.monthText
        // with it.
        note.billingMonth = s.cal.monthOf(day) + (dom > c.closingDay ? 1 : 0);
        notes.push_back(std::move(note));
    }
}

// Writes the main row of each order together with its rows in the six side tables. It has to run
// after planNotes, because the delivered quantity, the completion flag and the completion date
// come from the planned notes.
void writeOrders(Shop &s)
{
    Rng r = s.rng(kOrderSides);
    // Values are matched to these columns by position alone. The chained calls further down have
    // to supply one value per column in this order, or everything after a gap lands in the wrong
    // column.
    Inserter main(s.db, "訂單資料",
                  {"工單單號", "單別", "客戶代號", "異動日期", "產品代號", "品名", "交貨日期", "數量", "單位", "單價",
                   "合計", "印刷車數", "模數", "放數", "新版", "新刀", "出庫存", "顏色", "顏色1", "顏色2", "顏色3",
                   "顏色4", "顏色5", "顏色6", "附樣", "油墨", "用紙", "紙寬1", "紙長1", "上光", "燙金", "品管人員",
                   "品管", "印刷技師代號", "印刷技師", "刀模型狀1", "刀模型狀2", "刀模型狀3", "刀模型狀4",
                   "刀模型狀5", "刀模型狀6", "刀模型狀7", "直刀", "虛線刀", "刀模尺寸1", "刀模尺寸2", "刀模編號",
                   "刀模數", "跳模數", "刀距", "上下模距", "跳距", "印刷度數", "紙寬", "紙長", "切張交貨",
                   "沖孔折紙交貨", "成捲交貨", "出紙方向_上", "出紙方向_下", "出紙方向_左", "出紙方向_右", "大紙管",
                   "中紙管", "小紙管", "內捲", "外捲", "機台", "備註1", "備註2", "另計_小計合計", "印刷尺寸", "正色",
                   "反色", "紙質", "成品尺寸", "令數1", "加工_費用合計", "稅額", "總計", "稅別", "報價單號",
                   "完工日期", "送清", "合版數量合計", "合版金額合計", "已出數量"});
    Inserter detail(s.db, "訂單資料1",
                    {"工單單號", "種", "貼紙", "用紙1", "紙寬4", "紙長4", "開單人員", "開單", "刀模型狀8", "單排出",
                     "雙排出", "修邊", "客戶單號", "刀模儲位", "樣品儲位"});
    Inserter extra(s.db, "訂單另計",
                   {"工單單號", "其他_名稱1", "其他_數量1", "其他_單價1", "其他_小計1", "其他_名稱2", "其他_數量2",
                    "其他_單價2", "其他_小計2", "其他_名稱3", "其他_數量3", "其他_單價3", "其他_小計3", "其他_名稱4",
                    "其他_數量4", "其他_單價4", "其他_小計4", "其他_名稱5", "其他_數量5", "其他_單價5", "其他_小計5",
                    "其他_名稱6", "其他_數量6", "其他_單價6", "其他_小計6", "刀費", "版費", "其他1", "其他2"});
    Inserter outside(s.db, "訂單外發",
                     {"工單單號", "顏色7", "顏色8", "顏色9", "顏色10", "顏色11", "顏色12", "顏色13", "顏色14", "顏色15",
                      "顏色16", "顏色17", "顏色18", "紙張尺寸"});
    Inserter process(s.db, "訂單加工", {"種類", "廠商代號", "廠商簡稱", "內容", "費用", "工單單號", "序", "付款年月", "已付金額"});
    Inserter bought(s.db, "訂單採購",
                    {"廠商代號", "廠商簡稱", "產品代號", "成品尺寸", "產品名稱", "數量", "單位", "單價", "小計", "備註",
                     "付款年月", "已付金額", "交貨日期", "工單單號", "序"});
    Inserter ganged(s.db, "訂單合版",
                    {"產品代號", "品名", "數量", "單位", "單價", "小計", "已出數量", "送清", "工單單號", "序"});
    Tx tx(s.db);
    // Vendor costs of orders older than the last twelve months count as paid: with 36 months,
    // months 0 to 23 are settled and their rows carry the paid amount, while later ones leave it
    // empty.
    const int paidBefore = s.cal.months() - 12;
    for (const WorkOrder &w : s.orders) {
        const Product &p = s.products[static_cast<size_t>(w.product)];
        const Customer &c = s.customers[static_cast<size_t>(p.customer)];
        // Null for a product without a die; the die columns below then stay empty, or zero for the
        // shape flags.
        const Die *die = p.die >= 0 ? &s.dies[static_cast<size_t>(p.die)] : nullptr;
        const int month = s.cal.monthOf(w.day);
        const std::string monthText = s.cal.monthText[static_cast<size_t>(month)];
        const bool settled = month < paidBefore;

        // Extra charges.
        double extraTotal = 0;
        extra.t(w.number);
        const int charges = r.chance(0.3) ? r.range(1, 2) : 0;
        // The table has six fixed groups of four columns, so unused groups are filled with empty
        // text to keep the later columns in place.
        for (int k = 0; k < 6; ++k) {
            if (k < charges) {
                const double qty = 1, price = r.range(2, 40) * 50;
                extraTotal += qty * price;
                extra.t(phrase(r, 6)).t(numberText(qty)).t(numberText(price)).t(numberText(qty * price));
            } else {
                extra.t("").t("").t("").t("");
            }
        }
        extra.t(r.chance(0.05) ? "1500" : "").t(r.chance(0.05) ? "800" : "").t("").t("").row();

        // Outsourced processing.
        double processTotal = 0;
        // Without processing vendors there are no steps, so the pick below does not meet an empty
        // list.
        const int steps = r.chance(0.6) && !s.processVendors.empty() ? r.range(1, 3) : 0;
        for (int k = 1; k <= steps; ++k) {
            const Vendor &v = s.vendors[static_cast<size_t>(r.pick(s.processVendors))];
            const double fee = r.range(5, 80) * 100;
            // The fees go to the main row as a sum of their own; they are not part of the total
            // charged to the customer.
            processTotal += fee;
            process.t(phrase(r, 8)).t(v.code).t(v.brief).t(phrase(r, 9)).d(fee).t(w.number).i(k).t(monthText);
            process.t(settled ? numberText(fee) : "").row();
        }
        if (r.chance(0.08) && !s.printVendors.empty()) {
            const int items = r.range(1, 2);
            for (int k = 1; k <= items; ++k) {
                const Vendor &v = s.vendors[static_cast<size_t>(r.pick(s.printVendors))];
                const double qty = w.qty, price = roundTo(p.cost * 0.8, 3), amount = std::round(qty * price);
                bought.t(v.code).t(v.brief).t(p.code).t(p.size).t(p.name).d(qty).t(p.unit).d(price).d(amount);
                bought.t("").t(monthText).t(settled ? numberText(amount) : "").t(s.cal.roc[s.clampDay(w.day + 10)]);
                bought.t(w.number).i(k).row();
            }
        }
        double gangQty = 0, gangAmount = 0;
        // The products are drawn independently of each other, so one may appear twice or be the
        // order's own product.
        if (c.products.size() > 1 && r.chance(0.05)) {
            const int items = r.range(2, 3);
            for (int k = 1; k <= items; ++k) {
                const Product &g = s.products[static_cast<size_t>(r.pick(c.products))];
                const double qty = r.range(1, 20) * 500, amount = std::round(qty * g.price);
                gangQty += qty;
                gangAmount += amount;
                ganged.t(g.code).t(g.name).d(qty).t(g.unit).d(g.price).d(amount).d(0).t("N").t(w.number).i(k).row();
            }
        }

        // The outsourced colours of one order in five.
        outside.t(w.number);
        const int outsideColours = r.chance(0.2) ? r.range(2, 4) : 0;
        for (int k = 0; k < 12; ++k)
            outside.t(k < outsideColours ? r.pick(inks()) : "");
        outside.t(outsideColours ? "787x1092" : "").row();

        const Employee &opener = s.employee(r);
        detail.t(w.number).t(std::to_string(r.range(1, 4))).t(yn(r, 0.7)).t(r.pick(papers())).t("330").t("500");
        detail.t(opener.code).t(opener.name).i(r.chance(0.1) ? 1 : 0).t(yn(r, 0.5)).t(yn(r, 0.3)).t(yn(r, 0.4));
        detail.t(r.chance(0.4) ? "PO" + pad(r.range(0, 9999999), 7) : "").t(die ? phrase(r, 11) : "").t(phrase(r, 11)).row();

        // The main row.
        const double amount = std::round(w.qty * w.price);
        // Nine orders in ten are of kind 0, and the rest split evenly between 1 and 2. Only kind 0
        // bears tax, on goods and extra charges together: 10000 plus 500 gives 525 and a total of
        // 11025.
        const int taxKind = r.chance(0.9) ? 0 : (r.chance(0.5) ? 1 : 2);
        static const char *taxKinds[] = {"應稅", "未稅", "免稅"};
        const double tax = taxKind == 0 ? std::round((amount + extraTotal) * 0.05) : 0;
        const Employee &qc = s.employee(r);
        const Employee &printer = s.employee(r);
        const bool done = w.delivered >= w.qty - 0.5;
        // The latest quotation of the customer before the order, now and then.
        std::string quote;
        if (!c.quotes.empty() && r.chance(0.3)) {
            // The search lands on the first quotation after the order's day, so the one before it
            // is the latest up to and including that day. If it lands on the beginning there is
            // none, and the number stays empty.
            auto it = std::upper_bound(c.quotes.begin(), c.quotes.end(), w.day,
                                       [&](int d, int q) { return d < s.quotes[static_cast<size_t>(q)].day; });
            if (it != c.quotes.begin())
                quote = s.quotes[static_cast<size_t>(*(it - 1))].number;
        }
        // These four are drawn for every order, used or not, so the later draws do not depend on
        // whether a die exists or how the goods are delivered.
        const int shapeSlot = static_cast<int>(r.below(7));
        const int finish = r.range(0, 2);
        const int direction = r.range(0, 3);
        const int core = r.range(0, 2);
        main.t(w.number).t(phrase(r, 10)).t(c.code).t(s.cal.roc[w.day]).t(p.code).t(p.name);
        main.t(s.cal.roc[s.clampDay(w.day + r.range(7, 30))]).d(w.qty).t(p.unit).d(w.price).d(amount);
        main.t(std::to_string(r.range(1, 4))).t(die ? std::to_string(die->across * die->around) : "").t(std::to_string(r.range(0, 5) * 100));
        main.t(yn(r, 0.2)).t(yn(r, 0.1)).t(yn(r, 0.05)).t(phrase(r, 14));
        for (int k = 0; k < 6; ++k)
            main.t(k < p.colours ? r.pick(inks()) : "");
        main.t(yn(r, 0.3)).t(r.chance(0.5) ? "UV油墨" : "一般油墨").t(r.pick(papers())).t("330").t("500");
        main.t(phrase(r, 1)).t(r.chance(0.3) ? phrase(r, 2) : "").t(qc.code).t(qc.name).t(printer.code).t(printer.name);
        // Of the seven shape flags one is set, and only if there is a die.
        for (int k = 0; k < 7; ++k)
            main.i(die && k == shapeSlot ? 1 : 0);
        main.t("N").t(r.chance(0.1) ? "Y" : "N");
        main.t(die ? die->size1 : "").t(die ? die->size2 : "").t(die ? die->number : "");
        main.t(die ? std::to_string(die->across) : "").t(die ? std::to_string(die->around) : "");
        // The last size is the die's size2 plus the gap of 3 written just before, so "80" becomes
        // "83". size2 has to begin with a number, as std::stoi throws otherwise.
        main.t("3").t("3").t(die ? std::to_string(std::stoi(die->size2) + 3) : "").d(p.colours);
        main.t("330").t(std::to_string(r.range(300, 600)));
        // Exactly one of the three delivery forms is marked. Exit direction, core and winding
        // apply to form 2 alone and stay empty for the other two.
        main.t(finish == 0 ? "Y" : "").t(finish == 1 ? "Y" : "").t(finish == 2 ? "Y" : "");
        for (int k = 0; k < 4; ++k)
            main.t(finish == 2 && k == direction ? "Y" : "");
        for (int k = 0; k < 3; ++k)
            main.t(finish == 2 && k == core ? "Y" : "");
        main.t(finish == 2 ? yn(r, 0.5) : "").t(finish == 2 ? yn(r, 0.5) : "");
        main.t(phrase(r, 4)).t(r.chance(0.2) ? "請依樣品顏色" : "").t(r.chance(0.1) ? "客戶自取" : "");
        main.d(extraTotal).t("330x" + std::to_string(r.range(300, 600))).t(std::to_string(p.colours) + "C").t("");
        // One unit per 4000 pieces, to one decimal: 10000 pieces give 2.5.
        main.t(phrase(r, 7)).t(p.size).t(numberText(std::round(w.qty / 4000.0 * 10) / 10)).d(processTotal);
        main.d(tax).d(amount + extraTotal + tax).t(taxKinds[taxKind]).t(quote);
        // A completed order is dated the day before its first delivery, clamped to the calendar;
        // an unfinished one has no date.
        main.t(done && w.firstDelivery >= 0 ? s.cal.roc[s.clampDay(w.firstDelivery - 1)] : "").t(done ? "Y" : "N");
        main.d(gangQty).d(gangAmount).d(w.delivered).row();
    }
    tx.commit();
}

// Works in passes whose order matters. The invoice pass gives each note its number and invoice,
// the write-offs set what was received, and only then are the note rows written, as they hold all
// three. The samples and scrap come last and take from the stock the deliveries left free.
void writeNotes(Shop &s, std::vector<Note> &notes, const std::vector<NoteLine> &lines)
{
    Rng r = s.rng(kInvoices);
    // Invoices go to two notes in three, in the notes' order; each period
    // draws on its own runs of 250 numbers.
    const int64_t invoiceCount = std::min<int64_t>(static_cast<int64_t>(notes.size()), std::max<int64_t>(1, std::llround(100000 * s.scale)));
    // A period is two months, and month / 2 is the index into issued, so the calendar has to hold
    // an even number of months.
    const int periods = s.cal.months() / 2;
    static const char *letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    auto periodLetters = [](int p) {
        return std::string(1, letters[p % 24]) + std::string(1, letters[(p / 24 * 7 + p * 5 + 3) % 24]);
    };
    // Scatters the starting numbers while keeping them at eight digits, from 10000000 to 89990000.
    // Period 1 starts at 89190000.
    auto periodBase = [](int p) { return 10000000 + (p * 7919 % 8000) * 10000; };
    std::vector<int> issued(static_cast<size_t>(periods), 0);

    Inserter invoice(s.db, "發票列印作業",
                     {"發票號碼", "建檔日期", "發票月份", "建檔時間", "客戶代號", "統一編號", "課稅別", "作廢", "合計",
                      "稅額", "總計", "備註1", "備註2", "備註3", "內稅", "送貨單號", "列印"});
    Inserter invoiceLine(s.db, "發票明細", {"品名代號", "發票品名", "數量", "單價", "金額", "序", "發票號碼"});
    Numbers noteNumbers(s.cal, false, 4);
    {
        Tx tx(s.db);
        for (size_t k = 0; k < notes.size(); ++k) {
            Note &note = notes[k];
            // Has to stay ahead of the skip below, as a note without an invoice needs its number
            // too.
            note.number = noteNumbers.issue(note.day);
            const auto n = static_cast<int64_t>(notes.size());
            const int64_t i = static_cast<int64_t>(k);
            // Picks the invoiced notes evenly by comparing rounded-down running totals. For 100000
            // invoices over 150000 notes it skips the first of every three and keeps the other
            // two.
            if ((i + 1) * invoiceCount / n == i * invoiceCount / n)
                continue;
            const Customer &c = s.customers[static_cast<size_t>(note.customer)];
            const int p = s.cal.monthOf(note.day) / 2;
            // The counter rises for void invoices too, so the numbers of a period have no gaps.
            const std::string number = periodLetters(p) + pad(periodBase(p) + issued[static_cast<size_t>(p)]++, 8);
            // A void invoice keeps its rows and names the note, but the note itself shows no
            // invoice number.
            const bool isVoid = r.chance(0.01);
            if (!isVoid)
                note.invoice = number;
            double total = 0;
            // An invoice takes the first four lines at most, and its total covers just those, so
            // it can be lower than the note's.
            const size_t count = std::min<size_t>(note.lines, 4);
            for (size_t j = 0; j < count; ++j) {
                const NoteLine &l = lines[note.firstLine + j];
                const Product &prod = s.products[static_cast<size_t>(l.product)];
                total += l.amount;
                invoiceLine.t(prod.code).t(prod.name).d(l.qty).d(l.price).d(l.amount).i(static_cast<int64_t>(j) + 1).t(number).row();
            }
            const double tax = std::round(total * 0.05);
            // The first three characters of the month text followed by the two months: period 8
            // covers months 16 and 17 and ends in 0506. This relies on month 0 being a January.
            const std::string period = s.cal.monthText[static_cast<size_t>(p * 2)].substr(0, 3) + pad(p * 2 % 12 + 1, 2) + pad(p * 2 % 12 + 2, 2);
            invoice.t(number).t(s.cal.rocDashed[note.day]).t(period).t(pad(r.range(8, 18), 2) + ":" + pad(r.range(0, 59), 2));
            invoice.t(c.code).t(c.taxId).t(r.chance(0.995) ? "應稅" : "免稅").t(isVoid ? "Y" : "N").d(total).d(tax).d(total + tax);
            invoice.t(r.chance(0.1) ? "貨款" : "").t("").t("").t("0").t(note.number).t("Y").row();
            if (s.someInvoices.size() < 5)
                s.someInvoices.push_back(number);
        }
        tx.commit();
    }
    {
        // The runs each period received: those used and one spare.
        Inserter runs(s.db, "發票月份資料", {"發票月份", "發票號碼"});
        Tx tx(s.db);
        for (int p = 0; p < periods; ++p) {
            const std::string period = s.cal.monthText[static_cast<size_t>(p * 2)].substr(0, 3) + pad(p * 2 % 12 + 1, 2) + pad(p * 2 % 12 + 2, 2);
            // Rounds up to whole runs and adds the spare: no invoices give 1 run, 1 to 250 give 2,
            // and 251 give 3.
            const int used = (issued[static_cast<size_t>(p)] + 249) / 250 + 1;
            std::vector<std::string> starts;
            for (int k = 0; k < used; ++k) {
                starts.push_back(periodLetters(p) + pad(periodBase(p) + k * 250, 8));
                runs.t(period).t(starts.back()).row();
            }
            if (p == periods - 1) {
                s.lastPeriod = period;
                s.lastPeriodStarts = starts;
            }
        }
        tx.commit();
    }

    // Receipt write-offs: a year of them. Older notes were settled long ago
    // (their write-offs cleared by the history deletion); the last month
    // is still open.
    Rng w = s.rng(kWriteOffs);
    const int last = s.cal.months() - 1;
    // With 36 months, last is 35 and from is 23: notes billed before month 23 are fully received,
    // months 23 to 34 are grouped for write-off, and anything later keeps received at zero.
    const int from = last - 12;
    // The ordered map makes the sequence of documents repeatable, by month and then by customer.
    std::map<std::pair<int, int>, std::vector<size_t>> groups;  // (billing month, customer)
    for (size_t k = 0; k < notes.size(); ++k) {
        Note &note = notes[k];
        const double due = note.total + note.tax;
        if (note.billingMonth < from)
            note.received = due;
        else if (note.billingMonth < last)
            groups[{note.billingMonth, note.customer}].push_back(k);
    }
    struct WriteOff {
        int day, month, customer;
        // Points into groups, which must not be changed or destroyed while docs is in use.
        const std::vector<size_t> *notes;
    };
    std::vector<WriteOff> docs;
    for (const auto &[key, members] : groups) {
        if (w.chance(0.08))
            continue;  // not yet paid
        const int day = s.clampDay(s.cal.firstDay(key.first + 1 < s.cal.months() ? key.first + 1 : last) + w.range(0, 20));
        docs.push_back({day, key.first, key.second, &members});
    }
    // Document numbers are issued day by day, so the documents are sorted first; the stable sort
    // keeps the map's order within a day.
    std::stable_sort(docs.begin(), docs.end(), [](const WriteOff &a, const WriteOff &b) { return a.day < b.day; });
    // One flag per document, matched by position, so it has to come after docs is complete and
    // sorted.
    const std::vector<bool> roundSums = roundSumsPaid(s.rng(kOnAccount), docs.size(), 0.1);
    Inserter head(s.db, "收款銷帳資料",
                  {"銷帳單號", "客戶代號", "日期", "支票金額", "支票號碼", "到期日", "入帳銀行", "現金", "合計", "請款年月",
                   "備註", "收款未銷", "總未收款"});
    Inserter line(s.db, "收款銷帳明細",
                  {"請款年月", "送貨單號", "應收金額", "已收金額", "未收金額", "本次沖帳", "折讓金額", "原資料",
                   "原本次沖帳", "原折讓金額", "序", "銷帳單號"});
    Numbers numbers(s.cal, true, 3);
    {
        Tx tx(s.db);
        for (size_t i = 0; i < docs.size(); ++i) {
            const WriteOff &d = docs[i];
            const std::string number = numbers.issue(d.day);
            const std::string month = s.monthText(d.month);
            double applied = 0;
            int seq = 0;
            for (size_t k : *d.notes) {
                Note &note = notes[k];
                const double due = note.total + note.tax;
                // On about one note in seven the amount above the full hundred is waived: 12345
                // due gives an allowance of 45 and a payment of 12300. The allowance counts as
                // received, so the note is settled either way.
                const double allowance = w.chance(0.15) ? std::fmod(due, 100.0) : 0;
                const double pay = due - allowance;
                applied += pay;
                note.received = pay + allowance;
                line.t(month).t(note.number).d(due).d(0).d(due).d(pay).d(allowance).t("Y").d(pay).d(allowance).i(++seq).t(number).row();
            }
            const bool cheque = w.chance(0.7);
            // What a round sum exceeds the applied amounts by goes into the head row as money on
            // account; without one, that difference is zero.
            const double paid = roundSums[i] ? roundSumOver(applied) : applied;
            head.t(number).t(s.customers[static_cast<size_t>(d.customer)].code).t(s.cal.roc[d.day]);
            // The sum goes either into the cheque column or into the cash column, the other being
            // zero, and the cheque's number, due date and bank are filled only for a cheque.
            head.d(cheque ? paid : 0).t(cheque ? "AB" + pad(w.range(0, 9999999), 7) : "");
            head.t(cheque ? s.cal.roc[s.clampDay(d.day + w.range(30, 90))] : "").t(cheque ? w.pick(s.banks) : "");
            head.d(cheque ? 0 : paid).d(paid).t(month).t(roundSums[i] ? "溢收轉下期" : "").d(paid - applied).d(0).row();
        }
        tx.commit();
    }

    static const std::vector<std::string> remarks = {"貨品請當面點清", "如有瑕疵請於七日內通知", "請蓋公司章簽收", ""};
    Inserter noteHead(s.db, "送貨資料",
                      {"送貨單號", "送貨日期", "客戶代號", "統一編號", "發票號碼", "送貨地址", "聯絡電話", "請款年月",
                       "備註1", "備註2", "備註3", "備註4", "合計", "稅額", "總計", "業務員代號", "業務員名稱", "司機",
                       "已收金額"});
    Inserter noteLine(s.db, "送貨明細資料",
                      {"工單單號", "印件代號", "印件名稱", "數量", "單位", "備品", "單價", "小計", "送清", "備註",
                       "原資料", "原數量", "原備品", "出庫單號", "送貨單號", "序"});
    Inserter issue(s.db, "產品出庫資料",
                   {"出庫單號", "出庫日期", "工單單號", "產品代號", "產品名稱", "出庫數量", "原出庫數量", "備註",
                    "客戶代號", "送貨單號"});
    // Issue numbers are shared with the issue form, which follows below.
    Numbers issueNumbers(s.cal, false, 4);
    // The last four employees, or fewer if there are not that many, act as drivers. The pointers
    // need s.employees to stay unchanged while the notes are written.
    std::vector<const Employee *> drivers;
    for (size_t k = 0; k < std::min<size_t>(4, s.employees.size()); ++k)
        drivers.push_back(&s.employees[s.employees.size() - 1 - k]);
    {
        Tx tx(s.db);
        for (const Note &note : notes) {
            const Customer &c = s.customers[static_cast<size_t>(note.customer)];
            const Employee &sales = s.employees[static_cast<size_t>(c.salesman)];
            noteHead.t(note.number).t(s.cal.roc[note.day]).t(c.code).t(c.taxId).t(note.invoice).t(c.shipAddress).t(c.phone);
            noteHead.t(s.monthText(note.billingMonth)).t(remarks[0]).t(remarks[1]).t(remarks[2]).t(r.chance(0.05) ? "急件" : "");
            noteHead.d(note.total).d(note.tax).d(note.total + note.tax).t(sales.code).t(sales.name);
            noteHead.t(drivers[r.below(static_cast<uint32_t>(drivers.size()))]->name).d(note.received).row();
            for (size_t j = 0; j < note.lines; ++j) {
                const NoteLine &l = lines[note.firstLine + j];
                const Product &p = s.products[static_cast<size_t>(l.product)];
                const std::string orderNo = l.order >= 0 ? s.orders[static_cast<size_t>(l.order)].number : std::string();
                const std::string issueNo = issueNumbers.issue(note.day);
                noteLine.t(orderNo).t(p.code).t(p.name).d(l.qty).t(p.unit).d(l.spare).d(l.price).d(l.amount);
                noteLine.t(l.done ? "Y" : "N").t("").t("Y").d(l.qty).d(l.spare).t(issueNo).t(note.number).i(static_cast<int64_t>(j) + 1).row();
                // The issue includes the spares, which the note line lists apart from the
                // quantity.
                issue.t(issueNo).t(s.cal.roc[note.day]).t(orderNo).t(p.code).t(p.name).d(l.qty + l.spare).d(l.qty + l.spare);
                issue.t("").t(c.code).t(note.number).row();
            }
            if (s.someDeliveries.size() < 5)
                s.someDeliveries.push_back(note.number);
        }
        tx.commit();
    }

    // Issues typed on the issue form: samples and scrap.
    Rng is = s.rng(kIssues);
    const int n = s.volume(8000, 5);
    Tx tx(s.db);
    for (int day : s.sortedDays(is, n, 0, s.lastDay())) {
        Product &p = s.products[is.below(static_cast<uint32_t>(s.products.size()))];
        // Capped by what is free, so samples and scrap do not take goods made for work orders; if
        // less than one piece is free, no row is written and no number is used.
        const double qty = std::min(p.free, static_cast<double>(is.range(1, 20) * 50));
        if (qty < 1)
            continue;
        p.free -= qty;
        p.stock -= qty;
        issue.t(issueNumbers.issue(day)).t(s.cal.roc[day]).t("").t(p.code).t(p.name).d(qty).d(qty);
        issue.t(is.chance(0.5) ? "樣品" : "報廢").t(s.customers[static_cast<size_t>(p.customer)].code).t("").row();
    }
    tx.commit();
}

// Sorts by day before numbering, since finishing times vary from order to order and the runs for
// stock were appended after all the orders. Writing follows the planning for this reason: only
// then is the list complete.
void writeReceipts(Shop &s, std::vector<GoodsReceipt> &receipts)
{
    Rng r = s.rng(kReceiptRemarks);
    std::stable_sort(receipts.begin(), receipts.end(), [](const GoodsReceipt &a, const GoodsReceipt &b) { return a.day < b.day; });
    Inserter ins(s.db, "產品入庫資料",
                 {"入庫單號", "入庫日期", "工單單號", "產品代號", "產品名稱", "入庫數量", "原入庫數量", "備註", "客戶代號"});
    Numbers numbers(s.cal, false, 4);
    Tx tx(s.db);
    for (const GoodsReceipt &g : receipts) {
        const Product &p = s.products[static_cast<size_t>(g.product)];
        ins.t(numbers.issue(g.day)).t(s.cal.roc[g.day]).t(g.order >= 0 ? s.orders[static_cast<size_t>(g.order)].number : "");
        // A run for stock has no work order number and always carries its own remark, without a
        // random draw.
        ins.t(p.code).t(p.name).d(g.qty).d(g.qty).t(g.order >= 0 ? (r.chance(0.2) ? "餘量入庫" : "") : "備貨生產");
        ins.t(s.customers[static_cast<size_t>(p.customer)].code).row();
    }
    tx.commit();
}

} // namespace

// Plans everything in memory first and writes afterwards, because an order's row depends on
// deliveries planned later. Quotations must already be in s.quotes, or the orders find none to
// refer to.
void writeWorkOrdersAndDeliveries(Shop &s)
{
    std::vector<GoodsReceipt> receipts;
    planOrders(s, receipts);
    std::vector<Note> notes;
    std::vector<NoteLine> lines;
    planNotes(s, notes, lines, receipts);
    writeOrders(s);
    writeNotes(s, notes, lines);
    writeReceipts(s, receipts);
}

} // namespace bench::gen
