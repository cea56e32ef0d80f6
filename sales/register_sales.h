#pragma once

// Registers the sales work forms (quotations) for the main window.
void RegisterSalesForms();
