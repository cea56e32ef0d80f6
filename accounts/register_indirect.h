#pragma once

// Registers the indirect expense and income forms and the monthly summary
// with the main window.
void RegisterIndirectForms();
