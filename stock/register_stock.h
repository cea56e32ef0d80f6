#pragma once

// Registers the stock work forms (finished-goods receipts and issues) for
// the main window.
void RegisterStockForms();
