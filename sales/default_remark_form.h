#pragma once
// The editors of the sales' default remarks: the remark with which new
// quotations start, and the four remark lines every delivery note prints.

#include <array>

#include <QString>

#include "core/remark_defaults_editor.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The quotation's default remark: one box of several lines.
class frm備註預設值1 : public RemarkDefaultsEditor {
public:
    explicit frm備註預設值1(QWidget *parent = nullptr);

    void ShowDefaultQuoteRemark() { showRemarks(); }
    void SaveDefaultQuoteRemark() { saveRemarks(); }

    QLabel *Label4 = nullptr;
    QPlainTextEdit *txt備註 = nullptr;

protected:
    void readRemarks() override;
    void storeRemarks() override;
    QWidget *firstBox() const override;

private:
    QString m_stored;  // as last read or stored
};

// The delivery notes' four default remark lines (送貨備註預設). Esc leaves
// at once, without saving.
class frm送貨備註預設 : public RemarkDefaultsEditor {
public:
    explicit frm送貨備註預設(QWidget *parent = nullptr);

    void LoadDeliveryRemarkDefaults() { showRemarks(); }
    void SaveDeliveryRemarkDefaults() { saveRemarks(); }

    QLabel *Label1 = nullptr;
    std::array<QLineEdit *, 4> txt備註{};

protected:
    void readRemarks() override;
    void storeRemarks() override;
    QWidget *firstBox() const override;

private:
    std::array<QString, 4> m_stored;  // as last read or stored
};
