#pragma once
// The words of a run that the solver halted or the model check refused: its
// box names the reasons the message file gives, so that a user learns them
// where the box is.

#include <string>
#include <vector>

// The reason lines of a message file: those marked "***" by the solver (of
// the banners framed by stars, those naming an error), its "PROGRAM halted"
// lines and the lines copied below "Reason given in the
// listing", without their leading blanks; at most `limit` (a last line
// "..." says that the file has more).
std::vector<std::string> HaltReasonLines(const std::string& messageFile, std::size_t limit = 12);

// "Analysis terminated with errors. Please see message file for details",
// then the reason lines of the message file after a blank line.
std::string HaltMessageText(const std::string& messageFile);

// The lines of the model check's errors in a message file: the lines under
// each "Error:" heading up to the next heading ("Error:", "Warning:" or a
// banner of stars), without their leading blanks; at most `limit` (a last
// line "..." says that the file has more). Warnings are left out.
std::vector<std::string> CheckErrorLines(const std::string& messageFile, std::size_t limit = 12);

// "Model has errors. Please see message file for details", then the check's
// error lines of the message file after a blank line.
std::string CheckRefusalText(const std::string& messageFile);
