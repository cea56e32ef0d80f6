#pragma once
// Makes the company-data form and the user list available to the main
// window's maintenance menu. Called once at start-up, before the main
// window is created.

void RegisterAdminForms();
