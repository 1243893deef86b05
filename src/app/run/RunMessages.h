#pragma once
// The words of a run that the solver halted: its box names the reasons the
// message file gives, so that a user learns them where the box is.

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
