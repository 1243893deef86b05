// A text file shown in the program itself (the message file of a run, say),
// for when the text editor could not show it: a note on why above the file's
// text, which cannot be edited and is read in a fixed-pitch font, its lines
// uncut, scrolled with both bars, the wheel and the caret keys.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class CTextFileWindow : public ui::Dialog {
public:
    static constexpr int kTemplateId = 4320;
    enum { IDC_NOTE = 1001, IDC_TEXT };
    // Files longer than this are shown up to it, with a line saying so.
    static constexpr std::size_t kMaxBytes = 1 << 20;

    CTextFileWindow(std::string path, std::string note, ui::Window* parent = nullptr);

    ui::DialogTemplate BuildTemplate() const override;
    bool OnInitDialog() override;

    // The file's text as shown: up to kMaxBytes, its line ends as new lines.
    static std::string ReadShownText(const std::string& path);

private:
    std::string path_;
    std::string note_;
};

// Tells the user (`note`) and shows the file in the program.
void ShowFileInProgram(const std::string& path, const std::string& note);
