#pragma once
// The build without the window carries none of the window's libraries (the display, audio and font
// stack: some 55 libraries, 6 MB resident), so a headless run loads none of them. A windowed run
// is handed, with the same arguments, to the same program built with the window beside it.

// Replaces the process with `program` (a file name beside this one) on `argv`; returns only when
// that failed, with the exit code.
int RunWindowProgram(const char* program, char** argv);
