#pragma once
// frm採購備註預設: the eight default remark lines every purchase order
// prints, on the shared remark-defaults editor. Esc leaves at once.

#include <array>

#include <QString>

#include "core/remark_defaults_editor.h"

class QLabel;
class QLineEdit;

class frm採購備註預設 : public RemarkDefaultsEditor {
public:
    explicit frm採購備註預設(QWidget *parent = nullptr);

    void LoadPurchaseRemarks() { showRemarks(); }
    void SavePurchaseRemarks() { saveRemarks(); }

    QLabel *Label4 = nullptr;
    std::array<QLineEdit *, 8> txt備註{};

protected:
    void readRemarks() override;
    void storeRemarks() override;
    QWidget *firstBox() const override;

private:
    std::array<QString, 8> m_stored;  // as last read or stored
};
