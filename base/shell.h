// The few services of the application shell that the data layer calls.
// They are reached through plain entry points that the shell fills at
// start-up; without the shell (unit tests, tools) they degrade quietly:
// protocol text is dropped and message boxes are answered by the
// scripted-answer queue of data/seams.h.
#pragma once

#include "base/strings.h"

#include <cstdarg>
#include <cstddef>

// ---- The protocol -------------------------------------------------------

// Receives every formatted protocol text together with the format it came
// from (the format's first character selects the write mode).
using ProtocolSink = void (*)(const char* format, const char* text, size_t length);
void SetProtocolSink(ProtocolSink sink);

// printf-style text into the protocol window; returns the length of the
// formatted text, also when it is dropped because no protocol exists.
int ProtocolPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ProtocolVPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// ---- Message boxes -------------------------------------------------------

enum MessageKind {
    MSG_WARNING = 0,     // OK, "Warning"
    MSG_YESNOCANCEL = 1, // Yes/No/Cancel, "Question"
    MSG_YESNO = 2,       // Yes/No, "Question"
    MSG_ATTENTION = 3,   // OK, "Attention!"
    MSG_ERROR = 4,       // OK, "Error!"
};

// Answer codes as every caller compares them.
enum MessageAnswer {
    ANSWER_OK = 1,
    ANSWER_CANCEL = 4,
    ANSWER_YES = 8,
    ANSWER_NO = 16,
};

const char* DefaultMessageCaption(int kind);

// Shows a modal box; a null parent means the main frame, a null text or
// caption the defaults.  Returns one of the answer codes.
int ThisMessageBox(const void* parent, const char* text, const char* caption, int kind);

// The shell's box: shows the box over parent (text and caption already
// defaulted) and returns the answer code.
using MessageBoxImpl = int (*)(const void* parent, const char* text, const char* caption, int kind);
void SetMessageBoxImpl(MessageBoxImpl impl);

// ---- Batch runs and invalid numbers --------------------------------------

// Set by the file pool for the length of every batch command: while it is
// set, reports go to the protocol so that no box stops a batch.
extern unsigned char theBatchRunning;

// Reports an invalid number met while converting and returns it unchanged.
double ReportInvalidDouble(double value, const char* function);

// ---- Program-wide settings ---------------------------------------------------

// The folder that relative names and window titles refer to; no trailing
// separator.
extern NewString theWorkingFolder;
// Written for invalid values in raw ASCII exports ("" by default).
extern NewString theInvalidSubstitute;
// Separates the values of ASCII bodies: a blank, or a tab by preference.
extern char theAsciiDelimiter;
