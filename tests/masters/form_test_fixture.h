#pragma once
// A record form opened on a fresh database, with its messages recorded.

#include <gtest/gtest.h>

#include <memory>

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
};
