#include "core/tax.h"

#include "core/vb.h"

namespace tax {

namespace {

// A sum of amounts of up to four places, without the binary residue of the
// addition (Mend 11).
double exact(double x) { return vb::RoundHalfAway(x, 4); }

}  // namespace

Amounts compute(double amount, double rate, Rule rule)
{
    switch (rule) {
    case Rule::Added: {
        const double t = vb::RoundHalfAway(amount * rate, 0);
        return {amount, t, exact(amount + t)};
    }
    case Rule::Included: {
        const double net = vb::RoundHalfAway(amount / (1 + rate), 0);
        return {net, exact(amount - net), amount};
    }
    case Rule::None:
        break;
    }
    return {amount, 0, amount};
}

Amounts withTypedTax(double amount, double typedTax) { return {amount, typedTax, exact(amount + typedTax)}; }

}  // namespace tax
