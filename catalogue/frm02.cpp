/*
 * Shows the catalogue's products in a list, lets the user pick one by mouse or by typing, and
 * draws its label sheet. Loading fills gaProductIndex, the visible List1 and the hidden List2 from
 * one pass over the product file, and each list row carries its record number. A choice runs from
 * the row to that number in gWizard.nProductNo, then to the full record in gProduct, from which
 * the preview is drawn. Leaving the page in either direction stores the number in the registry,
 * where the next load finds it.
 */
#include "catalogue/frm02.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringBuilder>
#include <cmath>

#include "catalogue/labelgrid.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modHelp.h"
#include "frame/modRegistry.h"
#include "frame/modString.h"
#include "frame/modTabStops.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/registry.h"

// Never destroyed: freeing a large catalogue's index one text at a time only slowed the exit.
std::vector<ProductIndexEntry>& gaProductIndex = *new std::vector<ProductIndexEntry>;

namespace {
const QString kLastProductKey = kWizardKey + QStringLiteral("Program\\Last Product");
}  // namespace

// No separator is added here, so one of the two parts has to bring it.
QString ProductFilePath() { return gsAppPath + gsProductFile; }

frm02::frm02()
    : WizardPage(QStringLiteral("frm02"), 1020),
      lbl(*this, QStringLiteral("lbl")),
      Text1(*this, QStringLiteral("Text1")),
      optOrder(*this, QStringLiteral("optOrder")),
      cmd(*this, QStringLiteral("cmd")),
      List1(*this, QStringLiteral("List1")),
      List2(*this, QStringLiteral("List2")),
      cmdOther(*this, QStringLiteral("cmdOther")),
      picView(*this, QStringLiteral("picView")) {
    setKeyPreview(true);
    vb::Label& question = lbl.add(0);
    question.Move(240, 60, 6975, 345);
    StyleHeading(question);
    Text1.Move(1080, 840, 975, 285);
    Text1.widget()->setStyleSheet(QStringLiteral("background: rgb(192,192,192)"));
    lbl.add(1).Move(1080, 1200, 2055, 255);
    lbl(1).setTransparent(true);
    optOrder.add(0).Move(3120, 1200, 1455, 240);
    optOrder.add(1).Move(4560, 1200, 1455, 240);
    cmd.add(0).Move(1080, 1440, 975, 255);
    cmd.add(1).Move(2040, 1440, 3975, 255);
    List1.Move(1080, 1680, 4935, 2010);
    List2.Move(1080, 4440, 4935, 255);
    // The sorting of this hidden list gives the name order: SortList walks its rows and takes each
    // one's record number, so no sort is written out here.
    List2.setSorted(true);
    List2.setVisible(false);
    cmdOther.Move(1080, 3840, 4935, 375);
    picView.Move(6240, 1440, 1995, 2295);
    img.Move(0, 0, 1215, 615);

    List1.Click = [this] { List1_Click(); };
    for (int i = 0; i < 2; ++i) {
        optOrder(i).Click = [this, i] { optOrder_Click(i); };
        cmd(i).Click = [this, i] { cmd_Click(i); };
    }
    Text1.KeyDown = [this](int& k, int s) { Text1_KeyDown(k, s); };
    Text1.KeyPress = [this](int& a) { Text1_KeyPress(a); };
    // Hiding the box ends the search: Form_KeyPress takes a visible Text1 to mean that one is
    // under way.
    Text1.LostFocus = [this] { Text1.setVisible(false); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
    cmdOther.Click = [] { ShowHelpTopic(2004); };
}

// The captions come before FitButtonToCaption, which needs the final text, and the list before the
// saved choice, which is checked against its length.
void frm02::Form_Load() {
    StandardLoad(&cmdNext);
    if (MainWindow* main = MainWindow::instance()) PlaceSideImage(main->backgroundPicture(), *this);
    Text1.setVisible(false);
    picView.setVisible(false);
    picView.setBackColor(Qt::white);
    LoadCaptions();
    FitButtonToCaption(cmdOther, *this);
    LoadProductList();
    optOrder(gWizard.nListOrder).setValue(true);
    gWizard.nProductNo = static_cast<std::int16_t>(GetLastProduct());
    // The stored number may be missing or come from a longer catalogue: with 40 rows, 0 and 41
    // both fall back to record 1.
    if (gWizard.nProductNo < 1 || gWizard.nProductNo > List1.ListCount()) gWizard.nProductNo = 1;
    SelectProduct(gWizard.nProductNo);
}

void frm02::Form_Activate() {
    gWizard.hPageWnd = hWnd();
    MoveFormOnScreen(*this);
    List1.SetFocus();
    SyncHelpWithPage(*this);
    platform::Desktop::get().setPointer(platform::Pointer::Default);
}

void frm02::LoadCaptions() {
    setCaption(LoadResString(50));
    lbl(0).setCaption(LoadResString(51));
    lbl(1).setCaption(LoadResString(52));
    optOrder(0).setCaption(LoadResString(53));
    optOrder(1).setCaption(LoadResString(54));
    cmd(0).setCaption(LoadResString(55));
    cmd(1).setCaption(LoadResString(56));
    cmdOther.setCaption(LoadResString(57));
}

// Record numbers start at 1 and index gaProductIndex directly, so it has one entry more than the
// file has records: three records take entries 1 to 3 of four, and entry 0 stays blank. The steps
// after each ExitWizard count on it not returning.
void frm02::LoadProductList() {
    const QString path = ProductFilePath();
    if (!FileExistsOrTold(path)) ExitWizard();
    std::int16_t file = OpenProductFile(path);
    if (file == 0) ExitWizard();
    const std::int16_t count = ProductFileRecordCount(file);
    gaProductIndex.assign(static_cast<std::size_t>(count) + 1, {});
    std::vector<vb::ListRow> rows, names;
    rows.reserve(static_cast<std::size_t>(count));
    names.reserve(static_cast<std::size_t>(count));
    // One pass over the file; only each record's code and name are decoded.
    const int read = ReadProductRecords(file, count, [&](int i, const char* record) {
        ProductIndexEntry& entry = gaProductIndex[static_cast<std::size_t>(i)];
        char16_t code[kProductRecordSize];
        const int codeLength = DecodeTrimmedText(record, &ProductRecord::sSKU, code);
        entry.sName = DecodeTrimmedText(record, &ProductRecord::sName);
        entry.nSKULength = codeLength;
        // Code, Tab and name form the text that is both shown and searched, which is why typing a
        // code finds its row and SelectProduct can look a record up by this text.
        entry.sRow = QStringView(code, codeLength) % QLatin1Char('\t') % entry.sName;
        rows.push_back({entry.sRow, i});
        names.push_back({entry.sName, i});
    });
    if (read < 1) {
        // A catalogue without one whole record offers nothing to choose.
        CloseFile(file);
        ShowFileMissing(path);
        ExitWizard();
    }
    // As after reading every record in turn: the last one.
    ReadProductRecord(file, read, &gProduct);
    CloseFile(file);
    // Fewer records may have been read than the file's size promised. With 5 expected and 4 read,
    // the index shrinks to 5 entries and SelectProduct turns number 5 away.
    gaProductIndex.resize(static_cast<std::size_t>(read) + 1);
    SetListTabStops1(List1, 11);
    List1.AddItems(std::move(rows));
    List2.AddItems(std::move(names));
}

// Replaces gProduct with the record it refers to, keeping the referring record's own number, code,
// name and nExtraA. The scan reads into gProduct itself, hence the copy taken first, which is put
// back when nothing matches or a read fails. The first match wins, and its own nRefFlag is not
// followed, so records referring to each other cannot loop.
bool frm02::LoadReferencedProduct(std::int16_t fileNo) {
    const ProductRecord referring = gProduct;
    const QString target = TrimBlanks(referring.sRefInternalNo);
    const std::int16_t count = ProductFileRecordCount(fileNo);
    for (int i = 1; i <= count; ++i) {
        if (!ReadProductRecord(fileNo, i, &gProduct)) break;
        if (TrimBlanks(gProduct.sInternalNo) == target) {
            gProduct.sInternalNo = referring.sInternalNo;
            gProduct.sSKU = referring.sSKU;
            gProduct.sName = referring.sName;
            gProduct.nExtraA = referring.nExtraA;
            return true;
        }
    }
    gProduct = referring;
    MsgBox(LoadAbsString(10) + TrimBlanks(referring.sInternalNo) + LoadAbsString(11) + target,
           platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

bool frm02::ReadChosenProduct() {
    const QString path = ProductFilePath();
    if (!FileExistsOrTold(path)) ExitWizard();
    std::int16_t file = OpenProductFile(path);
    if (file == 0) ExitWizard();
    // Kept, so that a reference naming no record leaves the product the user saw.
    const ProductRecord shown = gProduct;
    bool ok = ReadProductRecord(file, gWizard.nProductNo, &gProduct);
    if (ok && gProduct.nRefFlag == 1) ok = LoadReferencedProduct(file);
    CloseFile(file);
    if (!ok) gProduct = shown;
    return ok;
}

void frm02::List1_Click() {
    if (List1.ListIndex() < 0) return;
    // The row cannot serve as the product number, since in name order row 0 may hold, say, record
    // 7.
    gWizard.nProductNo = static_cast<std::int16_t>(List1.ItemData(List1.ListIndex()));
    if (ReadChosenProduct()) DrawSheetPreview();
}

// Choosing the order already in force stops here, which spares refilling the whole list.
void frm02::optOrder_Click(int index) {
    if (index == gWizard.nListOrder) return;
    gWizard.nListOrder = static_cast<std::int16_t>(index);
    SortList(index == 0);
}

void frm02::cmd_Click(int index) {
    optOrder(index).setValue(true);
    List1.SetFocus();
}

// Codes are not compared: code order is taken to be the file's record order, row + 1. If List2
// holds records 3, 1, 2 by name, List1 gets 1, 2, 3 for codes and 3, 1, 2 for names. The selected
// record is noted before Clear drops the selection; 0 can mean none because records start at 1.
void frm02::SortList(bool bBySKU) {
    const int kept = List1.ListIndex() < 0 ? 0 : List1.ItemData(List1.ListIndex());
    List1.Clear();
    std::vector<vb::ListRow> rows;
    rows.reserve(static_cast<std::size_t>(List2.ListCount()));
    for (int row = 0; row < List2.ListCount(); ++row) {
        const int r = bBySKU ? row + 1 : List2.ItemData(row);
        const ProductIndexEntry& entry = gaProductIndex[static_cast<std::size_t>(r)];
        rows.push_back({entry.sRow, r});
    }
    List1.AddItems(std::move(rows));
    if (kept != 0) SelectProduct(kept);
}

// Finds the row by its text, as its position depends on the current order. A number outside the
// index changes nothing.
void frm02::SelectProduct(int n) {
    if (n < 1 || n >= static_cast<int>(gaProductIndex.size())) return;
    const ProductIndexEntry& entry = gaProductIndex[static_cast<std::size_t>(n)];
    const int row = List1.FindString(-1, entry.sRow);
    if (row >= 0) List1.setListIndex(row);
}

// Gives 0 for a value that does not convert to a 16-bit number; Form_Load then takes the first
// product.
int frm02::GetLastProduct() {
    const QString text = GetRegString(platform::HKEY_CURRENT_USER, kLastProductKey, QString());
    bool ok = false;
    const std::int16_t n = CIntRound(Val(text), &ok);
    return ok ? n : 0;
}

void frm02::SaveProductChoice() {
    if (gWizard.nProductNo != 0)
        SetRegString(platform::HKEY_CURRENT_USER, kLastProductKey, QString(), QString::number(gWizard.nProductNo));
    // For a product that refers to another, the layout code is that of the record referred to,
    // since LoadReferencedProduct does not restore it.
    gWizard.bReturnAddr = gProduct.sLayoutCode.startsWith(QLatin1Char('2'));
}

void frm02::DrawSheetPreview() {
    picView.setVisible(true);
    picView.Cls();
    const LabelGrid<float> grid = LabelGrid<float>::of(gProduct, static_cast<float>(kSheetPictureTwipsPerInch));
    // A damaged record draws what it sensibly can: no picture sizes from nonsense numbers and
    // no endless rows of labels.
    auto sensible = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 100.0f; };
    // With a nonsense sheet size the picture keeps its earlier size, and the labels are still
    // judged on their own below.
    if (sensible(gProduct.sngSheetWidth) && sensible(gProduct.sngSheetHeight)) {
        picView.setWidth(static_cast<int>(std::lround(grid.sheetWidth + 72.0f)));
        picView.setHeight(static_cast<int>(std::lround(grid.sheetHeight + 72.0f)));
    }
    const bool labelsSensible = gProduct.nLabelsAcross <= 200 && gProduct.nLabelsDown <= 200 &&
                                sensible(gProduct.sngLeftMargin) && sensible(gProduct.sngTopMargin) &&
                                sensible(gProduct.sngHorzPitch) && sensible(gProduct.sngVertPitch) &&
                                sensible(gProduct.sngLabelWidth) && sensible(gProduct.sngLabelHeight);
    // The picture is already cleared, so a damaged record leaves it blank instead of showing the
    // previous product's labels.
    if (!labelsSensible) return;
    for (int i = 0; i < grid.down; ++i)
        for (int j = 0; j < grid.across; ++j) {
            const float x = grid.labelLeft(j);
            const float y = grid.labelTop(i);
            picView.LineBox(x, y, x + grid.width, y + grid.height);
        }
}

// Starts a search with the first character typed. Upper-casing comes before the visibility test so
// that later characters, which go on to Text1_KeyPress, are changed too: "a" (97) becomes "A"
// (65).
void frm02::Form_KeyPress(int& keyAscii) {
    keyAscii = QChar(keyAscii).toUpper().unicode();
    if (Text1.Visible()) return;
    const QString ch(QChar(static_cast<char16_t>(keyAscii)));
    const int row = List1.FindString(-1, ch);
    if (row < 0) {
        platform::Desktop::get().beep();
        keyAscii = 0;
        return;
    }
    List1.setListIndex(row);
    Text1.setText(ch);
    // The caret goes behind the first character; otherwise the next one typed would land in front
    // of it.
    Text1.setSelStart(1);
    // The character is already in the box, so the key is swallowed to keep it from being handled
    // twice.
    keyAscii = 0;
    Text1.setVisible(true);
    Text1.SetFocus();
}

// Letters, digits from either part of the keyboard, Backspace and minus stay in the box. Another
// key hands the focus to the list, which hides the box through LostFocus and so ends the search.
void frm02::Text1_KeyDown(int& keyCode, int) {
    if ((keyCode >= 65 && keyCode <= 90) || (keyCode >= 48 && keyCode <= 57) || (keyCode >= 96 && keyCode <= 105) ||
        keyCode == 8 || keyCode == 109 || keyCode == 189)
        return;
    List1.SetFocus();
    if (keyCode == 38 || keyCode == 40) {
        // The arrow moves the list's selection, as if pressed on the list.
        QKeyEvent arrow(QEvent::KeyPress, keyCode == 38 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(List1.widget(), &arrow);
    }
    keyCode = 0;
}

// The box does not hold the new key yet, so the search uses the text as it is about to be: "12"
// and "3" look for "123", while Backspace on "12" looks for "1". A character that matches no row
// is refused, which keeps the box to the start of some row; Backspace is let through either way.
void frm02::Text1_KeyPress(int& keyAscii) {
    const QString text = Text1.Text();
    const bool back = keyAscii == 8;
    const QString search = back && !text.isEmpty() ? text.left(text.size() - 1)
                                                   : text + QChar(static_cast<char16_t>(keyAscii));
    const int row = List1.FindString(-1, search);
    if (row >= 0) {
        List1.setListIndex(row);
        return;
    }
    if (!back) {
        platform::Desktop::get().beep();
        keyAscii = 0;
    }
}

void frm02::cmdNext_Click() {
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    SaveProductChoice();
    if (vb::Form* next = vb::Forms::load(QStringLiteral("frm03"))) next->Show();
    // The page is moved away, not unloaded, so its list and selection remain for Form_Activate to
    // bring back.
    MoveFormOffScreen(*this);
}

void frm02::cmdBack_Click() {
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    SaveProductChoice();
    if (vb::Form* welcome = vb::Forms::load(QStringLiteral("frm01"))) welcome->Show();
    MoveFormOffScreen(*this);
    platform::Desktop::get().setPointer(platform::Pointer::Default);
}
