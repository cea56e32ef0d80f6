#pragma once

#include <QString>

class QWidget;

// The box holds at most n Big5 bytes: a longer text the user enters is cut
// (never inside a character) and `message` shown, title "訊息". The default
// message is "最多只可輸入<n>個字元!"; an empty one cuts silently.
// For QLineEdit, QTextEdit and QPlainTextEdit.
void LimitBig5Bytes(QWidget *box, int n);
void LimitBig5Bytes(QWidget *box, int n, const QString &message);
