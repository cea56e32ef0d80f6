#pragma once
// Clearing, locking and unlocking all of a form's boxes at once.
//
// "Text boxes" are QLineEdit, QTextEdit and QPlainTextEdit; "combo boxes"
// QComboBox. Every other widget (labels, buttons, check boxes, grids,
// sheets, and the editors living inside grids, combo boxes and spin boxes)
// is left alone by the form-wide procedures. A box whose "tag" property is
// exactly "-1" is skipped by the clearing and unlocking procedures.

#include <QString>

class QWidget;

// The free text tag of a control (dynamic property "tag").
QString Tag(const QWidget *control);
void SetTag(QWidget *control, const QString &tag);

bool IsTextBox(const QWidget *w);
bool IsComboBox(const QWidget *w);

// Form-wide; pending window events run as the walk goes (about once a frame)
// and once at its end.
void ClearFormControls(QWidget *form);
void ClearFormControlsKeepLists(QWidget *form);
void LockFormControls(QWidget *form);
void UnlockFormControls(QWidget *form);
