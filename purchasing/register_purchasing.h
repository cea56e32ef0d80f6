#pragma once

// Registers the purchasing work forms for the main window (採購作業 1 and 5, the material receipt and issue 3 and 4)
// and hands the finished-product purchase sheets to the work-order print panel.
void RegisterPurchasingForms();
