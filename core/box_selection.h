#pragma once

class QWidget;

void SelectAllText(QWidget *box);
// The box selects its whole text whenever it receives the focus.
void SelectAllOnFocus(QWidget *box);
