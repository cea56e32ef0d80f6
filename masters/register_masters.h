#pragma once

// Registers every work form of the masters folder with the main window.
void RegisterMastersForms();
