#include "masters/phrase_combo.h"

#include <QComboBox>

#include "platform/ui/look.h"
#include "masters/phrase_store.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"

void FillPhraseCombo(const QString &category, QComboBox *list)
{
    list->clear();
    QStringList texts;
    try {
        WaitCursor wait;
        texts = PhraseTexts(category);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("依類別項目取得片語資料錯誤"));
        return;
    }
    list->addItems(texts);
    if (!texts.isEmpty())
        list->addItem(QString());
    // Filling chooses nothing: a typed list keeps an empty text.
    list->setCurrentIndex(-1);
    if (list->isEditable())
        list->clearEditText();
}
