#pragma once
// The one tax routine of the documents: the tax on an amount and the total
// it makes, by the document's tax rule. Every document form that shows tax
// computes it here, so one rounding serves them all.
//
// The rate is the form's own and always a fraction (0.05 for 5 %, Mends 10
// and 24); a screen that shows percent converts before calling. Taxes are
// whole amounts, rounded half away from zero.
//
//   Added     外加 (quotations, work orders 應稅, delivery notes, invoices
//             without 內稅, indirect documents): tax = amount × rate on top;
//             net = amount, total = amount + tax.
//   Included  內含 (an invoice's 內稅): the amount holds the tax already;
//             net = amount / (1 + rate), tax = amount − net, total = amount.
//   None      免稅 / 未稅 / 零稅率: no tax; net = total = amount.
//
// The invoice form and the indirect documents tax at the fixed kFixedRate
// (invoices issued several for one delivery note at the customer's). A tax the
// user typed over the computed one is kept as typed: withTypedTax adds it
// to the amount exactly (1234.5 + 62 = 1296.5).

namespace tax {

enum class Rule { Added, Included, None };

// The fixed rate of invoices and indirect documents.
inline constexpr double kFixedRate = 0.05;

struct Amounts {
    double net = 0;    // the amount without tax (合計)
    double tax = 0;    // 稅額
    double total = 0;  // 總計
};

Amounts compute(double amount, double rate, Rule rule);
// The amount with a tax typed by the user; the total to four places.
Amounts withTypedTax(double amount, double typedTax);

}  // namespace tax
