/*
 * Shows a file's text in a modal, read-only dialog: BuildTemplate lays out the note above a
 * scrolling edit box and a Close button, OnInitDialog fills the box with ReadShownText's result,
 * and ShowFileInProgram builds the window and waits until it closes.
 */
#include "app/TextFileWindow.h"

#include <fstream>
#include <iterator>

#include "platform/ui/Services.h"

CTextFileWindow::CTextFileWindow(std::string path, std::string note, ui::Window* parent)
    : ui::Dialog(kTemplateId, parent), path_(std::move(path)), note_(std::move(note)) {}

ui::DialogTemplate CTextFileWindow::BuildTemplate() const {
    using namespace ui;
    DialogTemplate t;
    t.id = kTemplateId;
    t.caption = path_;
    t.rect = {0, 0, 420, 290};
    t.Label(IDC_NOTE, note_, {7, 7, 406, 40});
    t.EditBox(IDC_TEXT, {7, 50, 406, 212}, cs::MultiLine | cs::ReadOnly | cs::VScroll | cs::TabStop);
    t.DefPushButton(IDOK, "Close", {363, 269, 50, 14});
    return t;
}

bool CTextFileWindow::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetWindowText(path_);
    SetDlgItemText(IDC_TEXT, ReadShownText(path_));
    // The text opens at its top, nothing selected, with the focus: the
    // caret keys scroll it at once, and Enter is Close.
    if (auto* text = Get<ui::Edit>(IDC_TEXT)) text->SetSel(0, 0);
    GotoDlgCtrl(GetDlgItem(IDC_TEXT));
    return false;
}

std::string CTextFileWindow::ReadShownText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(the file cannot be read)";
    std::string text;
    // One byte beyond the cap is read so that a file of exactly kMaxBytes is not marked as cut; a
    // read of 1,048,577 bytes means more follows.
    text.resize(kMaxBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount is what was actually read, so a short file shrinks the buffer to its length.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool cut = text.size() > kMaxBytes;
    if (cut) text.resize(kMaxBytes);
    std::string shown;
    shown.reserve(text.size());
    // Dropping every '\r' turns CRLF line ends into plain new lines; a lone '\r' vanishes too.
    for (char c : text)
        if (c != '\r') shown += c;
    if (cut) shown += "\n(the file goes on; only its first megabyte is shown)\n";
    return shown;
}

void ShowFileInProgram(const std::string& path, const std::string& note) {
    CTextFileWindow window(path, note);
    window.DoModal();
}
