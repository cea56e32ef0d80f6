#pragma once
// PickedRow as the forms fill and read it. A look-up of a typed code erases
// it and fills it from the row found, in the layout of the picker that
// stands in when nothing is found, so a caller reads the same elements
// whichever answered; it reads an element by the picker's name for it.

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

#include "core/shared_values.h"
#include "core/vb.h"

// Erases PickedRow and copies the row `find` returns into it from element 0
// on (nothing found: PickedRow stays empty). A failed look-up shows its text
// under `errorTitle` and leaves PickedRow empty.
void LookUpIntoPickedRow(const std::function<QStringList()> &find, const QString &errorTitle);

// The same for a store's look-up of one typed text.
template <class Find>
void LookUpIntoPickedRow(Find &&find, const QString &text, const QString &errorTitle)
{
    LookUpIntoPickedRow([&] { return find(text); }, errorTitle);
}

// How a caller trims what it reads: of white space (Qt's trimmed), of
// spaces only (vb::Trim: a tab or a full-width space stays), or not at all.
enum class PickedTrim { Whitespace, Spaces, None };

// PickedRow's element as text, by the name its picker (or the look-up that
// stands in for it) gives the element, so no caller counts positions.
template <class Element>
    requires std::is_enum_v<Element>
QString picked(Element element, PickedTrim trim = PickedTrim::Whitespace)
{
    const QString text = shared().PickedRow[static_cast<size_t>(element)].toString();
    switch (trim) {
    case PickedTrim::Spaces:
        return vb::Trim(text);
    case PickedTrim::None:
        return text;
    case PickedTrim::Whitespace:
        break;
    }
    return text.trimmed();
}

// What every party picker (customers, vendors, and those of parties with
// open items) hands back first, alike for all: a caller that takes
// whichever party reads these. A list of parties searched in place of the
// picker (PartyKind) holds code and short name at the same places.
enum class PartyPick { Code, ShortName, Telephone, Fax, Contact, TaxRate };

// True when a party picker's own names stand where PartyPick puts them.
template <class Pick>
constexpr bool BeginsAsPartyPick()
{
    return int(Pick::Code) == int(PartyPick::Code) && int(Pick::ShortName) == int(PartyPick::ShortName)
           && int(Pick::Telephone) == int(PartyPick::Telephone) && int(Pick::Fax) == int(PartyPick::Fax)
           && int(Pick::Contact) == int(PartyPick::Contact) && int(Pick::TaxRate) == int(PartyPick::TaxRate);
}
