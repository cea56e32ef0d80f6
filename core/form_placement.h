#pragma once
// Where a form stands and how large it is: fitted to the screen, centred.

#include <QPointF>

class QWidget;

// Left and top of a form centred on the screen: the top leaves 420 twips
// below the form (the task bar). Nothing is clamped.
QPointF CenteredPositionInTwips(double screenWidth, double screenHeight, double formWidth, double formHeight);
// Sizes the form to what it shows (a size the form set itself is kept) and
// keeps it inside the screen's available area: a form that would not fit
// gets the part between its Toolbar1 and StatusBar1 in a scroll area. Run it
// again after hiding or showing a part of an open form.
void FitFormToScreen(QWidget *form);
// Fits the form, then places it at CenteredPositionInTwips, moved back inside
// the available area where that would leave it. Called at load, it places the
// form again when it is first shown, should its contents have grown in the
// meantime (unless something else has moved it since).
void CenterForm(QWidget *form);
