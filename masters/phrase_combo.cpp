/*
 * Builds the entries of a phrase drop-down and refills the list with them, leaving nothing chosen
 * whether or not the read succeeds.
 */
#include "masters/phrase_combo.h"

#include <QComboBox>

#include "masters/phrase_store.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

QStringList PhraseComboEntries(const QString &category)
{
    QStringList entries = PhraseTexts(category);
    if (!entries.isEmpty())
        entries << QString();
    return entries;
}

void FillPhraseCombo(const QString &category, QComboBox *list)
{
    list->clear();
    try {
        // Declared inside the try so that it is gone before the handler opens its message box.
        WaitCursor wait;
        list->addItems(PhraseComboEntries(category));
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, kPhraseComboErrorTitle);
    }
    // Filling chooses nothing: a typed list keeps an empty text.
    list->setCurrentIndex(-1);
    if (list->isEditable())
        list->clearEditText();
}
