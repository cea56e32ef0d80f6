#pragma once
// The uniform-invoice work forms, registered for the 電子發票 panel (and
// the delivery form's invoice button, which opens frm發票列印作業 by name).

void RegisterInvoicesForms();
