#pragma once
// The party ranges of the list-selection forms: every customer (or vendor)
// as code and short name in code order, the messages of an empty or failed
// read, and the master's picker for a code the list does not hold. Here
// rather than in core because the pickers are the masters'.

#include "core/list_selection_form.h"

PartyKind CustomerRangeParty();
PartyKind VendorRangeParty();
