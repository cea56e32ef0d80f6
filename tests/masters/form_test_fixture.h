#pragma once
// A record form opened on a fresh database, with its messages recorded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <memory>

#include "platform/listgrid/listgrid.h"
#include "tests/support/support.h"

template <class Form>
struct FormTest : ::testing::Test {
    TempDataFolder folder;
    MessageRecorder messages;
    std::unique_ptr<Form> form;

    void open()
    {
        form = std::make_unique<Form>();
        form->show();
        form->FirstActivation();
    }

    // A key as the user presses it: to the focused control, or to the form.
    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && form->isAncestorOf(focus) ? focus : form.get(), key);
    }

    // The texts of one column of the query list, top to bottom.
    QStringList listed(int column) const
    {
        QStringList texts;
        for (int r = 0; r < form->MSHFlexGrid1->rowCount(); ++r)
            texts << form->MSHFlexGrid1->text(r, column);
        return texts;
    }
};
