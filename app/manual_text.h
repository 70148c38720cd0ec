#ifndef SLICEGRAFT_APP_MANUAL_TEXT_H
#define SLICEGRAFT_APP_MANUAL_TEXT_H

namespace slicegraft {

// The manual page's own prose, as man macros: what the page says beyond the
// usage text's tables, which the page lists as they are (app/man_page.cpp).

// What the program does, in one line after "slicegraft \-".
const char* manualPurpose();

// The DESCRIPTION section's paragraphs.
const char* manualDescription();

// OPTIONS before the usage text's single-letter options: how an option
// letter takes its value, and the two arguments the usage line names.
const char* manualOptionsIntroduction();

// OPTIONS after the single-letter options: the letter the usage text leaves out.
const char* manualUnlistedOptions();

// The EXIT STATUS, FILES, EXAMPLES and SEE ALSO sections' bodies.
const char* manualExitStatus();
const char* manualFiles();
const char* manualExamples();
const char* manualSeeAlso();

}  // namespace slicegraft

#endif
