#pragma once
// Every message of the program goes through MsgBox, so tests can answer
// questions and see what was shown. Styles and answers keep the values the
// forms are written with (buttons + icon + default button).

#include <QString>
#include <functional>

enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Shows the message and returns the button pressed. An empty title shows the
// program's name, as the original did.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QString());

// Takes back a message MsgBox still shows with `text` (what it says is no
// longer true): it closes as by Esc, and its MsgBox returns that answer.
void WithdrawMessage(const QString &text);

// What a message box says of a press that came before it could be read (it
// answers nothing).
QString pressBeforeBoxText();

// Replaces the real message box (tests); an empty function restores it.
using MsgBoxHandler = std::function<int(const QString &text, int style, const QString &title)>;
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
// Sees each message taken back (tests); an empty function restores none.
using WithdrawHandler = std::function<void(const QString &text)>;
WithdrawHandler setWithdrawHandler(WithdrawHandler handler);

// The title shown when a message has none.
void setApplicationTitle(const QString &title);
