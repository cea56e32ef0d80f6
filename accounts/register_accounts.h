#pragma once

// Registers the receivable and payable work forms for the main window.
void RegisterAccountsForms();
