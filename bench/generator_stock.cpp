// Purchase orders, material receipts against them, material issues, the
// last year's payment write-offs, the vendors' invoice register and the
// materials with the stock and cost these leave behind.

#include "bench/generator_shop.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bench::gen {

namespace {

// Each value is the stream number given to Shop::rng, so one section's draws do not shift
// another's: a further draw for payments leaves the material issues as they were.
enum Stream : uint64_t { kPurchases = 201, kMaterialReceipts, kMaterialIssues, kPayments, kVendorInvoices, kPaidAhead };

// received grows as receipts are booked and never passes qty; it stays below qty when a delivery
// would fall after the calendar's end.
struct PoLine {
    int material = 0;
    double qty = 0, price = 0, amount = 0, received = 0;
};

// The lines of an order are not held here: they are the `lines` entries of the shared poLines from
// firstLine on. buyer points into s.employees, so that vector must not grow while orders are
// alive.
struct Po {
    std::string number;
    int vendor = 0, day = 0;
    const Employee *buyer = nullptr;
    size_t firstLine = 0, lines = 0;
};

// poSeq counts from 1 within its order, which leaves 0 free for stock found at counting. complete
// records whether this very receipt filled the order line, not whether a later one did.
struct ReceiptLine {
    int material = 0;
    int poSeq = 0;  // 0: no purchase order
    double qty = 0, price = 0;
    bool complete = false;
};

// po is an index into the list of orders. Both po and vendor stay -1 for stock found at counting,
// which keeps it out of the payments and the vendors' invoices.
struct Receipt {
    int day = 0, po = -1, vendor = -1;
    std::vector<ReceiptLine> lines;
    std::string number;
    double total = 0, paid = 0;
    double payable = 0;  // the total with the vendor's 5 percent tax
};

} // namespace

// Needs employees, vendors with their material lists, materials and banks in place. The order of
// the sections matters: orders set costs and received quantities, receipts are then sorted and
// numbered, payments fill in what was paid before receipts are written, and issues run before the
// materials are written with their final stock.
void writePurchasingAndMaterials(Shop &s)
{
    Rng r = s.rng(kPurchases);
    std::vector<int> suppliers;
    // A vendor without materials is left out, because the line picking below takes a remainder by
    // the size of its list.
    for (int v : s.materialVendors)
        if (!s.vendors[static_cast<size_t>(v)].materials.empty())
            suppliers.push_back(v);
    std::vector<Po> pos;
    std::vector<PoLine> poLines;
    std::vector<Receipt> receipts;

    // Orders and the receipts that answer them.
    Numbers poNumbers(s.cal, false, 4);
    const int poCount = s.volume(30000, 10);
    for (int day : s.sortedDays(r, poCount, 0, s.lastDay())) {
        Po po;
        po.number = poNumbers.issue(day);
        po.day = day;
        po.vendor = r.pick(suppliers);
        po.buyer = &s.employee(r);
        const std::vector<int> &offer = s.vendors[static_cast<size_t>(po.vendor)].materials;
        po.firstLine = poLines.size();
        po.lines = static_cast<size_t>(r.range(1, static_cast<int>(std::min<size_t>(4, offer.size()))));
        // Lines take neighbouring entries from a random start and wrap around. With 5 materials,
        // start 4 and 3 lines the positions are 4, 0 and 1; capping the count at the list's size
        // keeps a position from coming up twice in one order.
        const size_t start = r.below(static_cast<uint32_t>(offer.size()));
        for (size_t k = 0; k < po.lines; ++k) {
            PoLine l;
            l.material = offer[(start + k) % offer.size()];
            Material &m = s.materials[static_cast<size_t>(l.material)];
            l.qty = r.range(1, 50) * 10;
            // The price lies within about 10 percent of the current cost and then replaces it, so
            // costs drift from order to order in date order. A cost of 20 and a draw of 0.75 give
            // 20 * 1.05 = 21.
            l.price = roundTo(m.cost * (0.9 + r.unit() * 0.2), 2);
            l.amount = std::round(l.qty * l.price);
            m.cost = l.price;  // the last order's price is the material's cost
            poLines.push_back(l);
        }
        const int poIndex = static_cast<int>(pos.size());
        // Books one delivery for the current order. It reads po by reference, so it must run
        // before po is moved into pos, and poIndex is the place po will take there. A date past
        // the calendar books nothing and leaves the lines open.
        auto receive = [&](int when, double share) {
            if (when > s.lastDay())
                return;
            Receipt rc;
            rc.day = when;
            rc.po = poIndex;
            rc.vendor = po.vendor;
            for (size_t k = 0; k < po.lines; ++k) {
                PoLine &l = poLines[po.firstLine + k];
                // A full share takes whatever is still missing, so the line closes exactly. For 50
                // ordered, the 0.6 delivery brings 30 and the next one 50 - 30 = 20.
                const double qty = share >= 1 ? l.qty - l.received : std::round(l.qty * share);
                if (qty <= 0)
                    continue;
                l.received += qty;
                s.materials[static_cast<size_t>(l.material)].received += qty;
                // l.received already includes this delivery here, which is what makes complete
                // true on the receipt that fills the line.
                rc.lines.push_back({l.material, static_cast<int>(k) + 1, qty, l.price, l.received >= l.qty});
            }
            if (!rc.lines.empty())
                receipts.push_back(std::move(rc));
        };
        // About 15 percent of the orders arrive in two parts. When only the second date lies past
        // the calendar, the order remains 60 percent received.
        if (r.chance(0.15)) {
            const int first = day + r.range(3, 15);
            receive(first, 0.6);
            receive(first + r.range(5, 20), 1);
        } else {
            receive(day + r.range(3, 25), 1);
        }
        pos.push_back(std::move(po));
    }
    // Stock found at counting.
    Rng rc = s.rng(kMaterialReceipts);
    for (int day : s.sortedDays(rc, s.volume(1000, 2), 0, s.lastDay())) {
        Receipt gain;
        gain.day = day;
        const int m = static_cast<int>(rc.below(static_cast<uint32_t>(s.materials.size())));
        const double qty = rc.range(1, 10);
        s.materials[static_cast<size_t>(m)].received += qty;
        // All orders have been made by now, so the gain is valued at the material's final cost,
        // not at the cost on its own day.
        gain.lines.push_back({m, 0, qty, s.materials[static_cast<size_t>(m)].cost, false});
        receipts.push_back(std::move(gain));
    }
    // Deliveries of different orders overlap, so receipts are put in date order before serials are
    // issued. The payment groups below keep indices into this vector, so it must not be reordered
    // after this.
    std::stable_sort(receipts.begin(), receipts.end(), [](const Receipt &a, const Receipt &b) { return a.day < b.day; });
    Numbers receiptNumbers(s.cal, false, 4);
    for (Receipt &rec : receipts) {
        rec.number = receiptNumbers.issue(rec.day);
        // Each line is rounded before adding, just as the subtotals are written later, so the
        // header's total equals the sum of its lines. A total of 1234 has tax 61.7, rounded to 62,
        // and 1296 payable.
        for (const ReceiptLine &l : rec.lines)
            rec.total += std::round(l.qty * l.price);
        rec.payable = rec.total + std::round(rec.total * 0.05);
    }

    // A year of payment write-offs; older receipts were paid long ago.
    Rng pay = s.rng(kPayments);
    const int last = s.cal.months() - 1;
    // With 120 months, last is 119 and from is 107: months 107 to 118 are grouped for payment,
    // earlier receipts count as paid in full, and those of month 119 stay unpaid.
    const int from = last - 12;
    std::map<std::pair<int, int>, std::vector<size_t>> groups;  // (month, vendor)
    for (size_t k = 0; k < receipts.size(); ++k) {
        Receipt &rec = receipts[k];
        if (rec.vendor < 0)
            continue;
        const int month = s.cal.monthOf(rec.day);
        if (month < from)
            rec.paid = rec.payable;
        else if (month < last)
            groups[{month, rec.vendor}].push_back(k);
    }
    // receipts points at a vector inside groups, so the map must stay unchanged while payments are
    // in use.
    struct Payment {
        int day, month, vendor;
        const std::vector<size_t> *receipts;
    };
    std::vector<Payment> payments;
    for (const auto &[key, members] : groups) {
        // About 8 percent of the groups get no payment, and their receipts keep a paid amount of
        // 0.
        if (pay.chance(0.08))
            continue;
        payments.push_back({s.clampDay(s.cal.firstDay(key.first + 1) + pay.range(0, 25)), key.first, key.second, &members});
    }
    // Serials are issued in date order, and roundSumsPaid takes its count in date order too, so
    // the sort comes before both. roundSums[i] then belongs to payments[i].
    std::stable_sort(payments.begin(), payments.end(), [](const Payment &a, const Payment &b) { return a.day < b.day; });
    const std::vector<bool> roundSums = roundSumsPaid(s.rng(kPaidAhead), payments.size(), 0.1);
    {
        Inserter head(s.db, "付款銷帳資料",
                      {"付款單號", "廠商代號", "日期", "支票金額", "支票號碼", "到期日", "付款銀行", "現金", "合計",
                       "付款年月", "備註", "付款未銷", "總未付款"});
        Inserter line(s.db, "付款銷帳明細",
                      {"付款年月", "入庫單號", "應付金額", "已付金額", "未付金額", "本次沖帳", "折讓金額", "原資料",
                       "原本次沖帳", "原折讓金額", "序", "付款單號"});
        Numbers numbers(s.cal, true, 3);
        Tx tx(s.db);
        for (size_t i = 0; i < payments.size(); ++i) {
            const Payment &p = payments[i];
            const std::string number = numbers.issue(p.day);
            const std::string month = s.monthText(p.month);
            double applied = 0;
            int seq = 0;
            for (size_t k : *p.receipts) {
                Receipt &rec = receipts[k];
                // One receipt in ten is allowed the part above the last full ten: 1296 payable
                // gives an allowance of 6 and 1290 applied.
                const double allowance = pay.chance(0.1) ? std::fmod(rec.payable, 10.0) : 0;
                const double amount = rec.payable - allowance;
                applied += amount;
                // The allowance settles its part too, so the receipt counts as paid in full. The
                // receipt header written further down picks this up.
                rec.paid = rec.payable;
                line.t(month).t(rec.number).d(rec.payable).d(0).d(rec.payable).d(amount).d(allowance).t("Y").d(amount).d(allowance);
                line.i(++seq).t(number).row();
            }
            const bool cheque = pay.chance(0.8);
            const double paid = roundSums[i] ? roundSumOver(applied) : applied;
            head.t(number).t(s.vendors[static_cast<size_t>(p.vendor)].code).t(s.cal.roc[p.day]);
            // The sum goes to either the cheque or the cash column and again to the total. Cash
            // leaves cheque number, due date and bank empty.
            head.d(cheque ? paid : 0).t(cheque ? "KB" + pad(pay.range(0, 9999999), 7) : "");
            head.t(cheque ? s.cal.roc[s.clampDay(p.day + pay.range(30, 120))] : "").t(cheque ? pay.pick(s.banks) : "");
            head.d(cheque ? 0 : paid).d(paid).t(month).t(roundSums[i] ? "預付下期" : "").d(paid - applied).d(0).row();
        }
        tx.commit();
    }

    // The empty text stands twice, so about two lines in five carry no remark.
    static const std::vector<std::string> poRemarks = {"", "", "請附出貨單", "急需，請提早交貨", "含運"};
    {
        Inserter head(s.db, "採購資料",
                      {"採購單號", "採購日期", "交貨日期", "廠商代號", "廠商簡稱", "聯絡電話", "傳真號碼", "發票號碼",
                       "業務員代號", "業務員名稱", "合計"});
        Inserter line(s.db, "採購明細資料",
                      {"物料代號", "物料名稱", "規格", "數量", "單位", "單價", "小計", "備註", "已入數量", "入清", "序",
                       "採購單號"});
        Tx tx(s.db);
        for (const Po &po : pos) {
            const Vendor &v = s.vendors[static_cast<size_t>(po.vendor)];
            double total = 0;
            for (size_t k = 0; k < po.lines; ++k) {
                const PoLine &l = poLines[po.firstLine + k];
                const Material &m = s.materials[static_cast<size_t>(l.material)];
                total += l.amount;
                line.t(m.code).t(m.name).t(m.grade).d(l.qty).t(m.unit).d(l.price).d(l.amount).t(r.pick(poRemarks));
                line.d(l.received).t(l.received >= l.qty ? "Y" : "N").i(static_cast<int64_t>(k) + 1).t(po.number).row();
            }
            // 發票號碼 carries the vendor's contact, as the printouts expect.
            head.t(po.number).t(s.cal.roc[po.day]).t(s.cal.roc[s.clampDay(po.day + r.range(7, 20))]).t(v.code).t(v.brief);
            head.t(v.phone).t(v.fax).t(v.contact).t(po.buyer->code).t(po.buyer->name).d(total).row();
            if (s.somePurchases.size() < 5)
                s.somePurchases.push_back(po.number);
        }
        tx.commit();
    }
    {
        Inserter head(s.db, "物料入庫資料",
                      {"入庫單號", "單別", "入庫日期", "經辦代號", "經辦名稱", "採購單號", "備註", "付款年月", "合計", "已付金額"});
        Inserter line(s.db, "物料入庫明細",
                      {"物料代號", "物料名稱", "規格", "數量", "單位", "單價", "小計", "備註", "採購序", "入清", "序", "入庫單號"});
        Inserter invoice(s.db, "廠商發票登錄", {"發票號碼", "發票日期", "廠商代號", "廠商簡稱", "金額", "發票稅額", "發票總額", "說明"});
        Rng vi = s.rng(kVendorInvoices);
        static const char *letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
        int serial = 0;
        Tx tx(s.db);
        for (const Receipt &rec : receipts) {
            const Employee &clerk = s.employee(rc);
            int seq = 0;
            for (const ReceiptLine &l : rec.lines) {
                const Material &m = s.materials[static_cast<size_t>(l.material)];
                line.t(m.code).t(m.name).t(m.grade).d(l.qty).t(m.unit).d(l.price).d(std::round(l.qty * l.price)).t("");
                // A counting gain has no order to clear, so its flag is empty rather than N.
                line.i(l.poSeq).t(rec.po >= 0 ? (l.complete ? "Y" : "N") : "").i(++seq).t(rec.number).row();
            }
            head.t(rec.number).t(rec.po >= 0 ? "入庫" : "盤盈").t(s.cal.roc[rec.day]).t(clerk.code).t(clerk.name);
            head.t(rec.po >= 0 ? pos[static_cast<size_t>(rec.po)].number : "").t("");
            head.t(s.cal.monthText[static_cast<size_t>(s.cal.monthOf(rec.day))]).d(rec.total).d(rec.paid).row();
            if (rec.vendor >= 0 && vi.chance(0.3)) {
                const Vendor &v = s.vendors[static_cast<size_t>(rec.vendor)];
                // This is the same rounding as in rec.payable, so the invoice total matches what
                // the payments settle.
                const double tax = std::round(rec.total * 0.05);
                // The serial rises with every invoice, so numbers stay distinct whatever letters
                // are drawn. The alphabet above has 24 letters, the bound given to below().
                const std::string number = std::string(1, letters[vi.below(24)]) + letters[vi.below(24)] + pad(30000000 + ++serial, 8);
                invoice.t(number).t(s.cal.roc[rec.day]).t(v.code).t(v.brief).d(rec.total).d(tax).d(rec.total + tax);
                invoice.t("進貨 " + rec.number).row();
            }
            if (s.someReceipts.size() < 5)
                s.someReceipts.push_back(rec.number);
        }
        tx.commit();
    }

    // Issues take only what was received, so no material goes below zero
    // over the ten years.
    Rng ri = s.rng(kMaterialIssues);
    {
        Inserter head(s.db, "物料出庫資料",
                      {"出庫單號", "單別", "出庫日期", "經辦代號", "經辦名稱", "領料人代號", "領料人名稱", "備註"});
        Inserter line(s.db, "物料出庫明細", {"物料代號", "物料名稱", "規格", "數量", "單位", "原資料", "原出庫數量", "序", "出庫單號"});
        Numbers numbers(s.cal, false, 4);
        Tx tx(s.db);
        for (int day : s.sortedDays(ri, s.volume(40000, 10), 0, s.lastDay())) {
            const int wanted = ri.range(1, 3);
            std::string number;
            int seq = 0;
            // Each wanted line gets up to three tries, and a try that hits a material with nothing
            // to give is used up. A document may thus have fewer lines than wanted, or none.
            for (int tries = 0; tries < wanted * 3 && seq < wanted; ++tries) {
                Material &m = s.materials[ri.below(static_cast<uint32_t>(s.materials.size()))];
                // A tenth of the ten-year receipts is held back. With 100 received and 85 issued,
                // floor(90 - 85) leaves 5, so a draw of 12 issues only 5.
                const double available = std::floor(m.received * 0.9 - m.issued);
                if (available < 1)
                    continue;
                const double qty = std::min(available, static_cast<double>(ri.range(1, 20)));
                m.issued += qty;
                // The number is taken with the first line, so a day that finds no material uses up
                // no serial and writes no header.
                if (number.empty())
                    number = numbers.issue(day);
                line.t(m.code).t(m.name).t(m.grade).d(qty).t(m.unit).t("Y").d(qty).i(++seq).t(number).row();
            }
            if (number.empty())
                continue;
            const Employee &clerk = s.employee(ri);
            const Employee &taker = s.employee(ri);
            head.t(number).t(ri.chance(0.95) ? "領料" : "盤損").t(s.cal.roc[day]).t(clerk.code).t(clerk.name);
            head.t(taker.code).t(taker.name).t(ri.chance(0.1) ? "機台補料" : "").row();
            if (s.someIssues.size() < 5)
                s.someIssues.push_back(number);
        }
        tx.commit();
    }

    // Comes last because cost and stock are final only now. A material that was never ordered
    // keeps the cost it came in with.
    Inserter ins(s.db, "物料資料",
                 {"物料號碼", "物料代號", "物料名稱", "規格", "成本", "庫存", "單位", "廠商代號", "廠商簡稱", "說明1", "說明2"});
    Tx tx(s.db);
    for (const Material &m : s.materials) {
        const Vendor &v = s.vendors[static_cast<size_t>(m.vendor)];
        ins.t(m.number).t(m.code).t(m.name).t(m.grade).d(m.cost).t(numberText(m.received - m.issued)).t(m.unit);
        ins.t(v.code).t(v.brief).t(m.name + " " + m.grade).t("").row();
    }
    tx.commit();
}

} // namespace bench::gen
