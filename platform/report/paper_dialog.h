#pragma once
// The printer set-up dialog of the layouts that let the user pick the paper:
// it answers with the printer paper code of the choice.

#include <QDialog>

class QComboBox;

namespace report {

class PaperDialog : public QDialog {
public:
    explicit PaperDialog(int currentCode, QWidget *parent = nullptr);
    int paperCode() const;
    // Selects the entry of a code; false when the list has none.
    bool selectCode(int code);

private:
    QComboBox *m_paper = nullptr;
};

// Shows the dialog (through showModal) opened on `currentCode`; the chosen
// paper code, or 0 when the user cancelled.
int choosePaperSize(int currentCode, QWidget *parent = nullptr);

} // namespace report
