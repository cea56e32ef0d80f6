/*
 * Builds a two-button toolbar on a form and routes its single click signal, by button key, to the
 * save or exit callback the caller supplied.
 */
#include "core/exit_save_toolbar.h"

#include <QWidget>

#include "platform/ui/toolbar.h"

Toolbar *AddExitSaveToolbar(QWidget *form, std::function<void()> save, std::function<void()> exit)
{
    auto *bar = new Toolbar(form);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開(ESC)"));
    bar->addButton(QStringLiteral("save"), QStringLiteral("儲存"), QStringLiteral("儲存(F8)"));
    // The form is the connection's context, so clicks stop reaching the callbacks once it is
    // destroyed.
    QObject::connect(bar, &Toolbar::buttonClicked, form,
                     [save = std::move(save), exit = std::move(exit)](const QString &key) {
                         if (key == QLatin1String("save"))
                             save();
                         else if (key == QLatin1String("exit"))
                             exit();
                     });
    return bar;
}
