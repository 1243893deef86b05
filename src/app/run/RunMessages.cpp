#include "app/run/RunMessages.h"

#include <fstream>

namespace {

std::string WithoutLeadingBlanks(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    std::string text = first == std::string::npos ? std::string() : line.substr(first);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// A banner framed by stars ("****** Check Model ******") marks a part of
// the run; only one that names an error is a reason. A line that begins
// with "error" is one too (a refusal of the solver's room check, a file
// that could not be written or closed), and so are the elimination's halts:
// a zero pivot (a mechanism of the model), a front too narrow, an invalid
// node number or element order.
bool IsReason(const std::string& text) {
    if (text.find("PROGRAM halted") != std::string::npos) return true;
    if (text.rfind("error", 0) == 0 || text.rfind("Error", 0) == 0) return true;
    if (text.rfind("zero pivot at node", 0) == 0 || text.rfind("front width exceeded", 0) == 0 ||
        text.rfind("invalid node number", 0) == 0 || text.rfind("invalid element order", 0) == 0)
        return true;
    if (text.find("***") == std::string::npos) return false;
    const bool banner =
        text.rfind("*****", 0) == 0 && text.size() > 5 && text.compare(text.size() - 5, 5, "*****") == 0;
    return !banner || text.find("rror") != std::string::npos;
}

}  // namespace

std::vector<std::string> HaltReasonLines(const std::string& messageFile, std::size_t limit) {
    std::ifstream in(messageFile);
    std::vector<std::string> lines;
    bool copied = false;  // below the reason copied from the listing
    for (std::string line; std::getline(in, line);) {
        const std::string text = WithoutLeadingBlanks(line);
        if (text.empty()) continue;
        if (text.rfind("Reason given in the listing", 0) == 0) {
            copied = true;
            continue;
        }
        if (!copied && !IsReason(text)) continue;
        if (lines.size() == limit) {
            lines.push_back("...");
            break;
        }
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> CheckErrorLines(const std::string& messageFile, std::size_t limit) {
    std::ifstream in(messageFile);
    std::vector<std::string> lines;
    bool inError = false;  // between an "Error:" heading and the next heading
    for (std::string line; std::getline(in, line);) {
        const std::string text = WithoutLeadingBlanks(line);
        if (text == "Error:" || text == "Warning:" || text.rfind("*****", 0) == 0) {
            inError = text == "Error:";
            continue;
        }
        if (!inError || text.empty()) continue;
        if (lines.size() == limit) {
            lines.push_back("...");
            break;
        }
        lines.push_back(text);
    }
    return lines;
}

namespace {

// `head`, then `lines` after a blank line.
std::string WithReasons(std::string head, const std::vector<std::string>& lines) {
    if (!lines.empty()) head += "\n";
    for (const std::string& line : lines) head += "\n" + line;
    return head;
}

}  // namespace

std::string HaltMessageText(const std::string& messageFile) {
    return WithReasons("Analysis terminated with errors. Please see message file for details",
                       HaltReasonLines(messageFile));
}

std::string CheckRefusalText(const std::string& messageFile) {
    return WithReasons("Model has errors. Please see message file for details", CheckErrorLines(messageFile));
}
