#pragma once
// The product page: the catalogue's products by code or by name, type-ahead on codes, a
// picture of the selected sheet, and the product remembered for the next run.
#include <QStringView>
#include <vector>

#include "catalogue/modBinFile.h"
#include "frame/page.h"
#include "platform/controls/picture.h"

struct ProductIndexEntry {
    // List1's row for the product: its code, a Tab and its name. The code is kept only here,
    // so that List1 shares the text instead of holding a copy of every product's.
    QString sRow;
    QString sName;
    qsizetype nSKULength = 0;
    QStringView sSKU() const { return QStringView(sRow).first(nSKULength); }
};
// Entries 1 to count (element 0 unused), entry i for record i.
extern std::vector<ProductIndexEntry>& gaProductIndex;

class frm02 : public WizardPage {
public:
    frm02();

    vb::ControlArray<vb::Label> lbl;
    vb::TextBox Text1;
    vb::ControlArray<vb::OptionButton> optOrder;
    vb::ControlArray<vb::CommandButton> cmd;
    vb::ListBox List1;
    vb::ListBox List2;
    vb::CommandButton cmdOther;
    vb::PictureBox picView;

    void SortList(bool bBySKU);
    void SelectProduct(int n);
    int GetLastProduct();
    void SaveProductChoice();
    void DrawSheetPreview();
    void LoadCaptions();
    void LoadProductList();
    bool LoadReferencedProduct(std::int16_t fileNo);
    // Reads record gWizard.nProductNo into gProduct; false when its layout reference names
    // no record (gProduct then keeps the product it held).
    bool ReadChosenProduct();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyPress(int& keyAscii) override;

private:
    void List1_Click();
    void optOrder_Click(int index);
    void cmd_Click(int index);
    void Text1_KeyDown(int& keyCode, int shift);
    void Text1_KeyPress(int& keyAscii);
    void cmdNext_Click();
    void cmdBack_Click();
};

QString ProductFilePath();

// The text form of a field of gProduct ("sSKU", "sngLabelWidth", ...); false for no such field.
bool ProductFieldText(const QString& field, QString* out);
